// The backups of files that go by an alias: a host name that no DOS name
// carries (a ':' or a tab in it, nul, one of names alike but for case)
// keeps its original under a name made of its alias, which zav names.
#pragma once
#include <string>
#include <vector>

struct AliasBackup {
    std::string source;   // host path, as zav prints paths
    std::string backup;   // host path of its backup
};

// The files of the current analysis whose backups the documentation job
// names after their aliases (the plan srcdoc makes: run_backup_names over
// set 7's modules in key order), with those backups as they now exist.
// REQUIRES: the database is open.
std::vector<AliasBackup> zav_alias_backups();
