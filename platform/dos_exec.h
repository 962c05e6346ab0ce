// DOS EXEC (function 4B00h): runs a program named by a DOS path with a
// command tail and an environment block, and waits for it.
//
// The program is a host program (the command interpreter that COMSPEC
// names, for one). It gets the command tail as one argument, as a DOS
// program reads its tail, none when the tail is empty; the DOS current
// directory as its working directory; the terminal for its run, unless the
// caller knows it needs none (see DosExecRequest::terminal).
//
// Terminate calls. A DOS program that ends calls the terminate function,
// and a hook on INT 21h sees every such call of the child and of the
// programs the child runs. Here the child ends by itself, and a command
// interpreter that runs other programs reports each one's return code
// through a channel that EXEC opens for it (dos_report_terminate); after
// the child has ended, the terminate hook is called once for each reported
// code in order and once more with the child's own exit status.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DosExecRequest {
    std::string program;                 // DOS path of the program
    std::string tail;                    // command tail without its length byte and carriage return
    const std::vector<std::string>* env = nullptr;  // the environment block; nullptr: ours as it stands
    // The child may use the terminal: the console is suspended for its run
    // and given back afterwards. false: the screen stays as it is; the
    // child reads the NUL device as standard input, and what it writes on
    // standard output and error is gathered into DosExecEnd::output
    // instead of reaching the screen.
    bool terminal = true;
};

struct DosExecEnd {
    int status = 0;       // the child's exit status (128 + signal when a signal ended it)
    int passed_on = 0;    // SIGINT, SIGTERM or SIGHUP passed on to it while it ran; 0 none
    std::string output;   // without the terminal: what it wrote (its first 16 KB)
};

// Runs the program and waits. 0 with *end filled, or a DOS error code:
// 2 program not found, 3 path not found, 15 invalid drive, 5 access denied
// (a directory, or a file the host may not execute), 8 not enough memory,
// 11 invalid format (the host cannot execute the file). The disk buffers
// are written back before and dropped after the run (see process_run).
int dos_exec(const DosExecRequest& request, DosExecEnd* end);

// The terminate hook: called after an EXEC with the return code of each
// terminate call of the run (see above). nullptr for none. Returns the
// hook it replaces.
using DosTerminateHook = void (*)(uint8_t code);
DosTerminateHook dos_set_terminate_hook(DosTerminateHook hook);

// For the child side: reports that a program this one ran has ended with
// `code`, when an EXEC of ours opened the channel (nothing otherwise). The
// channel is taken from the environment at the first call of this or of
// dos_terminate_channel_take, which also removes it from the environment
// so that the programs this one starts never see it.
void dos_report_terminate(uint8_t code);
void dos_terminate_channel_take();

// Test double: while set, dos_exec calls `fn` instead of starting a host
// program, after checking the program path as usual; `fn` returns what
// dos_exec returns, fills *end (end->status is the child's own terminate
// code) and calls dos_exec_double_terminate for each program it ran, as a
// command interpreter reports them. nullptr restores the real EXEC.
using DosExecDouble = int (*)(const DosExecRequest& request, DosExecEnd* end);
void dos_exec_set_double(DosExecDouble fn);
void dos_exec_double_terminate(uint8_t code);
