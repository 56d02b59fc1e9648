# The front door: `make` builds build/faxcrier, `make test` builds and runs
# every test, `make demo` runs FaxCrier on the bundled sample system.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all test demo clean

all: $(BUILD)/build.ninja
	cmake --build $(BUILD)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $$(nproc)

demo: all
	tools/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
