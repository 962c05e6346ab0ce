// The backups of files that go by an alias: a host name that no DOS name
// carries (a ':' or a tab in it, nul, one of names alike but for case)
// keeps its original under a name made of its alias, which zav names.
#pragma once
#include <ctime>
#include <string>
#include <vector>

struct AliasBackup {
    std::string source;   // host path, as zav prints paths
    std::string backup;   // host path of its backup
};

// The files of the current analysis whose backups the documentation job
// names after their aliases (the plan srcdoc makes: run_backup_names over
// set 7's modules in key order), each with the backup the job wrote for it
// since `since` (the planned name or a numbered one beside it, as
// backup_choose takes them; the last put in place), else the planned name
// where it stands.
// REQUIRES: the database is open.
std::vector<AliasBackup> zav_alias_backups(const struct timespec& since);
