// The two built-in dialogues: the "Is all data correct?" question shown in
// a form's message area, and a yes/no question on the bottom rows.
#pragma once

// Asks "Is all data correct? Yes No" over the message area of the screen.
// Returns 1 for Yes, 0 for No or Esc. A message area narrower than 27
// columns is error 132 (answer 0).
int confirm_data(int number);

// Shows the question (cut to 79 characters, "?" appended) with a one-letter
// Y/N field holding the default and edits it as a form. 1 when the answer
// is yes and the form was not left with Esc, else 0.
int ask_yes_no(const char* question, int default_yes);
