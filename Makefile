# The front door: `make` builds build/faxcrier (and build/dos/FAXCRIER.EXE
# where its toolchain is installed), `make dos` the DOS program alone,
# `make test` builds and runs every test, `make demo` runs FaxCrier on the
# bundled sample system.
# `make install` installs under PREFIX (default /usr/local), below DESTDIR
# when that is set; `make package` builds the Debian package in BUILD;
# `make dist` the DOS release archive (BUILD/FCRIERnn.ZIP).
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all dos dist test demo clean install package

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

dos: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target faxcrier_dos

dist: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target dist

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $$(nproc)

# The demo needs only the program and the two tools it calls, not the tests.
demo: $(BUILD)/build.ninja
	cmake --build $(BUILD) --target faxcrier make_sample describe_run
	tools/demo.sh $(BUILD)

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: all
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)

# Fuzzing (clang, libFuzzer): every target for FUZZ_SECONDS seconds.
FUZZ_BUILD ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz bench

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFAXCRIER_FUZZ=ON -DFAXCRIER_TESTS=OFF
	cmake --build $(FUZZ_BUILD)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Whole runs of $(BUILD)/faxcrier timed against baselines; writes docs/benchmarks.md.
bench: all
	$(CXX) -std=c++20 -O2 -Wall -Wextra -Werror -o $(BUILD)/faxcrier_bench bench/bench.cc
	@# The resident MCB recorder for the DOS program's memory figure.
	-clang -c -m32 -o $(BUILD)/mcbwatch.o bench/mcbwatch.S && \
	  ld.lld -m elf_i386 -Ttext=0x100 --oformat=binary -e _start -o $(BUILD)/MCBWATCH.COM $(BUILD)/mcbwatch.o
	@# The resident counter of the DOS program's INT 21h calls.
	-clang -c -m32 -o $(BUILD)/callcount.o bench/callcount.S && \
	  ld.lld -m elf_i386 -Ttext=0x100 --oformat=binary -e _start -o $(BUILD)/CALLCNT.COM $(BUILD)/callcount.o
	$(BUILD)/faxcrier_bench $(BUILD) docs/benchmarks.md
