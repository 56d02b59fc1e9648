// What a run changed in a DOS tree on the host, told as the dry run's
// overlay tells it: the tree as it was (a copy taken before the run) and
// as it is, with drive X: in <root>/x, as make_sample writes them.
#pragma once

#include <string>
#include <vector>

#include "platform/run_options.h"

namespace fc::samples {

// Every file that differs: created, deleted or changed, named by its DOS
// path ("C:\FD\INBOUND.HIS", spelled as on disk), in path order. A file
// that a run wrote and deleted again leaves no trace here.
std::vector<FileChange> TreeChanges(const std::string& before_root, const std::string& after_root);

}  // namespace fc::samples
