// What a dry run would have changed, in plain words: the lines that follow
// the run's own console text. A pure function of the overlay's changes,
// so a tool can say the same of a real run by comparing a tree before and
// after it.
#pragma once

#include <vector>

#include "platform/dos_terms.h"
#include "platform/run_options.h"

namespace fc {

// Code page 437 lines, each ended by "\n": a heading, then one block per
// changed file, the files FaxCrier knows by their names (the report
// ZF*.TMP, the history *.HIS, the last caller LASTC*, the netmail *.MSG)
// told field by field, any other file by its sizes. A work file renamed
// into another name is told under that name.
Text DescribeChanges(const std::vector<FileChange>& changes);

// The dry run's closing lines: the heading that says nothing was written,
// DescribeChanges(), and the exit code the run ended with.
Text DryRunSummary(const std::vector<FileChange>& changes, int exit_code);

}  // namespace fc
