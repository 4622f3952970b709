# `make` builds both programs into build-run/ with what is installed; `make run`, `make test`,
# `make deb` and `make bench` install the Debian packages they need first.
.PHONY: all run test deb bench

all:
	scripts/run.sh --build-only

run:
	scripts/run.sh $(ARGS)

test:
	@start=$$(date +%s) && scripts/install-deps.sh test && \
	    echo "== installing packages: $$(( $$(date +%s) - start )) s"
	scripts/run-tests.sh

deb:
	scripts/package.sh

bench:
	scripts/install-deps.sh bench
	bench/run.sh
