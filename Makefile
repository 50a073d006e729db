# Balvex: montagem, testes e execução.
BUILD_TEST    ?= build
BUILD_RELEASE ?= build-release
BUILD_ASAN    ?= build-asan
JOBS          ?= $(shell nproc)
GENERATOR     := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# ccache só por pedido (CCACHE=ON): num clone novo ele não acha nada guardado
# e só encarece cada compilação.
CCACHE        ?= OFF
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps build test run release release-werror test-asan clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_TEST) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DBALVEX_WERROR=ON -DBALVEX_CCACHE=$(CCACHE)
	cmake --build $(BUILD_TEST) -j $(JOBS)

# A integração monta também o programa otimizado, com avisos como erros: há
# avisos que só aparecem depois do inline da montagem Release (só o programa;
# os testes ficam só na Debug).
test: build release-werror
	cd $(BUILD_TEST) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B $(BUILD_RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBALVEX_CCACHE=$(CCACHE)
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target balvex

release-werror: deps
	cmake -S . -B $(BUILD_RELEASE) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBALVEX_WERROR=ON -DBALVEX_CCACHE=$(CCACHE)
	cmake --build $(BUILD_RELEASE) -j $(JOBS) --target balvex

run: release
	$(BUILD_RELEASE)/balvex

test-asan: deps
	cmake -S . -B $(BUILD_ASAN) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DBALVEX_ASAN=ON -DBALVEX_CCACHE=$(CCACHE)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_TEST) $(BUILD_RELEASE) $(BUILD_ASAN)
