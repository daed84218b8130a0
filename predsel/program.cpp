/*
 * Parses the arguments into a Request, runs it, and turns an exception thrown on the way into a
 * message on standard error and an exit status. The type held by the variant picks the command,
 * through Runner. Failures pass through runRequest uncaught; run gives a wrong command line status
 * 2 and leaves the others to failureOf.
 */
#include "predsel/program.h"

#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <variant>

#include "engines/workshare/task_pool.h"
#include "predsel/command_error.h"
#include "predsel/command_line.h"
#include "predsel/commands/allsubsets_command.h"
#include "predsel/commands/classify_command.h"
#include "predsel/commands/exchange_command.h"
#include "predsel/commands/hitrate_command.h"
#include "predsel/commands/rule_command.h"
#include "predsel/output/output_file.h"

namespace predsel {

namespace {

int fail(int status, const std::string& message) {
  writeAll(STDERR_FILENO, printable(message) + "\n");
  return status;
}

// std::visit needs an overload for each alternative of Request, so a new request type does not
// compile until it has one here.
struct Runner {
  int operator()(const TextRequest& r) const {
    return writeAll(STDOUT_FILENO, r.text) ? 0 : fail(1, "predsel: cannot write to standard output");
  }
  int operator()(const HitRateRequest& r) const { return runHitRate(r); }
  int operator()(const ExchangeRequest& r) const { return runExchange(r); }
  int operator()(const AllSubsetsRequest& r) const { return runAllSubsets(r); }
  int operator()(const RuleRequest& r) const { return runRule(r); }
  int operator()(const ClassifyRequest& r) const { return runClassify(r); }
};

}  // namespace

int runRequest(const Request& request) { return std::visit(Runner{}, request); }

// Rethrows the exception to sort it by type, so `error` must not be null. Handlers are tried in
// order: std::exception has to stay below std::bad_alloc, which derives from it and would
// otherwise never reach its own message.
Failure failureOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CommandError& e) {
    return {e.exitStatus(), e.message()};
  } catch (const engines::workshare::ThreadStartFailure& e) {
    return {1, std::string(e.what()) + "; give fewer with --threads"};
  } catch (const std::bad_alloc&) {
    return {1, "out of memory"};
  } catch (const std::exception& e) {
    return {1, e.what()};
  } catch (...) {
    return {1, "failed"};
  }
}

int run(int argc, const char* const* argv) { return run(argc, argv, runRequest); }

int run(int argc, const char* const* argv, const std::function<int(const Request&)>& runOne) {
  try {
    return runOne(parseCommandLine(argc, argv));
  } catch (const CommandLineError& e) {
    return fail(2, e.what());  // it names the command itself
  } catch (...) {
    const Failure failure = failureOf(std::current_exception());
    return fail(failure.status, "predsel: " + failure.message);
  }
}

}  // namespace predsel
