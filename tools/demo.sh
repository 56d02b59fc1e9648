#!/bin/sh
# Builds the sample system in a fresh directory and runs FaxCrier on it.
set -eu
BUILD=${1:-build}
"$BUILD/faxcrier"
echo "exit code: $?"
