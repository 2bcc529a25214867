# The two commands of the quick start (make run, make test), and the
# installation. Both install the Debian packages that are missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Extra CMake settings, e.g. CMAKE_ARGS="-DGIBOMER_SANITIZE=ON" (see CMakeLists.txt's options).
CMAKE_ARGS ?=
# The school's data folder for `make run`. Empty: the program's own choice,
# GIBOMER_DATA or the per-user folder (~/.local/share/Gibomer). It is never
# inside the build folder, so `make clean` and rebuilds leave it alone.
DATA_DIR ?=
# What `make run` and `make start` start, and its arguments.
PROGRAM ?= gibomer
ARGS ?=
# Where `make install` puts the program.
PREFIX ?= /usr/local
# The packages `make build` makes sure of: run (to run and to build) or test.
PACKAGES ?= run

DATA_OPTION = $(if $(DATA_DIR),--data "$(DATA_DIR)")

.PHONY: run start test build setup install package format clean

run: build
	@$(if $(DATA_DIR),mkdir -p "$(DATA_DIR)")
	@bash scripts/move-old-data.sh $(BUILD_DIR) $(DATA_OPTION)
	@$(MAKE) --no-print-directory start

# Starts the program already built, after saying where its data folder is.
start:
	@$(if $(DATA_DIR),mkdir -p "$(DATA_DIR)")
	@$(BUILD_DIR)/bin/gibomer-cli folders $(DATA_OPTION)
	$(BUILD_DIR)/bin/$(PROGRAM) $(DATA_OPTION) $(ARGS)

test: PACKAGES = test
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

setup:
	@bash scripts/setup.sh $(PACKAGES)

build: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# A .deb of the program in $(BUILD_DIR)/package.
package: build
	cd $(BUILD_DIR) && cpack -G DEB -B package

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
