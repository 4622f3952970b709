# The two commands a newcomer needs; both install missing Debian packages first.
.PHONY: run test deps bench

deps:
	scripts/install-deps.sh

run: deps
	scripts/run.sh $(ARGS)

test: deps
	scripts/run-tests.sh

bench:
	scripts/install-deps.sh --bench
	bench/run.sh
