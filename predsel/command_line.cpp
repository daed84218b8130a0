/*
 * Turns the words of a command line into one request for the caller, by means of CLI11.
 * parseCommandLine registers five subcommands whose options are bound to fields of five local
 * request objects; the parse fills the chosen one, list items are trimmed, and that request is
 * returned. Help and version come back as a TextRequest, and bad usage leaves as a
 * CommandLineError that names the subcommand. The checks look at the words alone: no data file is
 * opened, so column and group names are not verified.
 */
#include "predsel/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "about/about.h"
#include "predsel/command_error.h"
#include "predsel/command_line_words.h"
#include "predsel/input/values.h"

namespace predsel {

namespace {

constexpr const char* program = "predsel";

// A list option takes one word, its items separated by commas, so that the
// file name after it is never taken for one more item; given again, it
// adds items.
CLI::Option* listOption(CLI::App& command, const std::string& name, std::vector<std::string>& items,
                        const std::string& typeName, const std::string& help) {
  // With --vars a,b data.csv --vars c the list ends as a, b, c, and data.csv is left for the
  // positional argument.
  return command.add_option(name, items, help)
      ->delimiter(',')
      ->allow_extra_args(false)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name(typeName);
}

// The data file and its columns; `required` unless the command can take
// other input instead (exchange, its matrices).
void addDataOptions(CLI::App& command, DataOptions& data, bool required = true) {
  command.add_option("file", data.file, "Delimited text file with a header row of names; - for standard input")
      ->required(required);
  command.add_option("--group", data.groupColumn, "The column that holds each record's group")->required(required);
  listOption(command, "--vars", data.variables, "NAMES",
             "Predictors by name, comma-separated, ranges first:last allowed (default: every numeric column)");
  listOption(command, "--exclude", data.excluded, "NAMES", "Columns to leave out of the predictors, comma-separated");
  command.add_option("--delimiter", data.delimiter, "comma, semicolon, tab or blanks (default: detected)");
  command.add_option("--decimal", data.decimal,
                     "The decimal mark, . or , (default: a comma in a semicolon-separated file whose numbers are "
                     "written with one)");
  listOption(command, "--missing", data.missing, "TEXTS",
             "Texts that mark a missing value, comma-separated, besides empty, NA, NaN and .");
}

// The title, size and resolution of the run's pictures; `sizes` says the
// pictures' own sizes.
void addPictureOptions(CLI::App& command, PictureOptions& picture, const std::string& sizes) {
  command.add_option("--title", picture.title, "A title above the picture's own lines (default: none)")
      ->check(oneLineText());
  // One word fills two fields, so a function stores it instead of a plain binding. CLI11 runs the
  // check before that function, so readPageSize receives text that has passed. By the limits in
  // the help, 8x4.5 passes, while 16x3 fails because 16 is more than four times 3. The lambda
  // holds picture by reference, so picture must outlive the parse.
  command
      .add_option_function<std::string>(
          "--size",
          [&picture](const std::string& text) { readPageSize(text, picture.size.width, picture.size.height); },
          "The picture's size in inches, width x height, each from 3 to 50 and the longer at most 4 times the "
          "shorter, such as 8x4.5 (default: " +
              sizes + ")")
      ->check(pageSizeIn(smallestSide, largestSide, longestRatio))
      ->type_name("WxH");
  // At 100 pixels per inch a 12x7 picture comes to 1200 by 700 pixels.
  command.add_option("--dpi", picture.dpi, "A PNG picture's pixels per inch (default: 100)")
      ->check(wholeNumberIn(smallestDpi, largestDpi));
}

// sizes goes only into the help text of --size and sets no default itself, so a change of the real
// default needs a matching text here.
void addOutputOptions(CLI::App& command, OutputOptions& output, const std::string& sizes = "12x7") {
  command.add_option("-o,--output", output.report, "Write the text report to this file instead of standard output");
  command.add_option("--csv", output.csv, "Write every listed subset to this CSV file");
  command.add_option("--json", output.json, "Write the results to this JSON file");
  command.add_option("--plot", output.plot,
                     "Draw the criterion by size and the best subsets' variables in this picture (.svg, .png or .pdf)");
  addPictureOptions(command, output.picture, sizes);
  command.add_flag("--force", output.force, "Replace output files that exist");
  command.add_flag("--quiet", output.quiet, "No progress bar");
}

void addThreads(CLI::App& command, int& threads) {
  command.add_option("--threads", threads, "Threads to use (default: every core)")->check(wholeNumberIn(1, 4096));
}

void addHitRate(CLI::App& app, HitRateRequest& r) {
  CLI::App* c = app.add_subcommand(
      "hitrate",
      "Every subset of the predictors ranked by its leave-one-out hit rate under the linear discriminant rule, "
      "for two or more groups");
  addDataOptions(*c, r.data);
  listOption(*c, "--groups", r.data.groups, "LABELS", "The groups to use, in this order (default: all)");
  listOption(*c, "--forced", r.forced, "NAMES", "Variables every subset must hold, comma-separated");
  // Added without listOption, so a list such as 0.3,0.7 is not split at its commas here, and
  // trimItems does not touch it.
  c->add_option("--priors", r.priors,
                "equal, proportional (to the group sizes), or one prior per group P1,P2,... (default: equal; R's lda "
                "and scikit-learn default to proportional)");
  c->add_option("--best", r.best, "Subsets listed overall (default: 10)")->check(wholeNumberIn(0, 1000000));
  c->add_option("--best-per-size", r.bestPerSize, "Subsets listed for each size (default: 5)")
      ->check(wholeNumberIn(0, 1000000));
  c->add_option("--max-size", r.maxSize, "Largest subset size evaluated (default: all)")
      ->check(wholeNumberIn(1, 1000000));
  c->add_option("--subjects", r.subjects,
                "Write each subject's leave-one-out class, distances and posteriors to this CSV file");
  c->add_option("--plot-scores", r.plotScores,
                "Two groups: draw the scored subset's leave-one-out scores by group in this picture (.svg, .png or "
                ".pdf)");
  listOption(*c, "--subjects-subset", r.subjectsSubset, "NAMES",
             "The subset --subjects and --plot-scores score, by names (default: the best overall)");
  addThreads(*c, r.threads);
  addOutputOptions(*c, r.output, "12x7, and 8x6 for --plot-scores");
}

void addExchange(CLI::App& app, ExchangeRequest& r) {
  CLI::App* c =
      app.add_subcommand("exchange",
                         "Best subsets by Wilks' lambda for each size, by forward addition and one-for-one exchanges, "
                         "with the F ratio for entering the next variable");
  // The search can start from raw data or from two SSCP matrices, so neither the file nor --group
  // is required. The parser therefore accepts a line with neither kind of input, and the choice
  // between them is left to the code that uses the request.
  addDataOptions(*c, r.data, false);
  listOption(*c, "--groups", r.data.groups, "LABELS", "The groups to use, in this order (default: all)");
  c->add_option("--error-matrix", r.errorMatrix, "The error SSCP matrix E as a CSV file, instead of raw data");
  c->add_option("--hypothesis-matrix", r.hypothesisMatrix, "The hypothesis SSCP matrix H as a CSV file");
  c->add_option("--error-df", r.errorDf, "Degrees of freedom for error, with the matrices")
      ->check(wholeNumberIn(1, 100000000));
  c->add_option("--hypothesis-df", r.hypothesisDf, "Degrees of freedom for hypothesis, with the matrices")
      ->check(wholeNumberIn(1, 100000000));
  // Each size is tested against its own range; the two are not compared with each other here.
  c->add_option("--min-size", r.minSize, "Smallest subset size (default: 1)")->check(wholeNumberIn(1, 200));
  c->add_option("--max-size", r.maxSize, "Largest subset size (default: one less than the variables)")
      ->check(wholeNumberIn(1, 200));
  listOption(*c, "--order", r.order, "NAMES", "The order the search starts from, by name (default: the input's)");
  c->add_flag("--exact", r.exact, "Also the exact best subset of each size, by branch and bound");
  addThreads(*c, r.threads);
  addOutputOptions(*c, r.output);
}

void addAllSubsets(CLI::App& app, AllSubsetsRequest& r) {
  CLI::App* c =
      app.add_subcommand("allsubsets", "Wilks' lambda (the U ratio) of every subset, and the best of each size");
  addDataOptions(*c, r.data);
  listOption(*c, "--groups", r.data.groups, "LABELS", "The groups to use, in this order (default: all)");
  c->add_option("--best", r.best, "Subsets listed for each size (default: 10)")->check(wholeNumberIn(1, 1000000));
  c->add_option("--min-size", r.minSize, "Smallest subset size listed (default: 1)")->check(wholeNumberIn(1, 64));
  c->add_option("--max-size", r.maxSize, "Largest subset size (default: all)")->check(wholeNumberIn(1, 64));
  listOption(*c, "--forced", r.forced, "NAMES", "Variables every subset must hold, comma-separated");
  // A given method is one of these three words, so a new method must be added to this list as well
  // as to the help.
  c->add_option("--method", r.method,
                "exhaustive (every subset), bound (branch and bound) or auto (the bound when the visit would be "
                "long; default)")
      ->check(oneOf({"auto", "exhaustive", "bound"}));
  addThreads(*c, r.threads);
  addOutputOptions(*c, r.output);
}

void addRule(CLI::App& app, RuleRequest& r) {
  CLI::App* c = app.add_subcommand(
      "rule",
      "The linear discriminant rule of one subset for two or more groups: classification functions, canonical "
      "discriminant functions, classification tables by resubstitution and by leave-one-out");
  addDataOptions(*c, r.data);
  listOption(*c, "--groups", r.data.groups, "LABELS", "The groups to use, in this order (default: all)");
  c->add_option("--priors", r.priors,
                "equal, proportional (to the group sizes), or one prior per group P1,P2,... (default: equal; R's "
                "MASS::lda and scikit-learn default to proportional)");
  // These outputs are registered one by one, not through addOutputOptions: --csv and --plot have
  // other contents here, and --quiet is not accepted. A change to the shared output options does
  // not reach this command by itself.
  c->add_option("-o,--output", r.output.report, "Write the text report to this file instead of standard output");
  c->add_option("--csv", r.output.csv, "Write every number of the report to this CSV file");
  c->add_option("--json", r.output.json, "Write the results to this JSON file");
  c->add_option("--subjects", r.subjects,
                "Write each record's assigned group and posterior probabilities, by resubstitution and by "
                "leave-one-out, to this CSV file");
  c->add_option("--model", r.model, "Write the rule to this JSON file, for predsel classify");
  c->add_option("--plot", r.output.plot,
                "Draw the records on the first two canonical axes with the group means (with one canonical function, "
                "each group's scores as a histogram) in this picture (.svg, .png or .pdf)");
  addPictureOptions(*c, r.output.picture, "10x7.5");
  c->add_flag("--force", r.output.force, "Replace output files that exist");
}

void addClassify(CLI::App& app, ClassifyRequest& r) {
  CLI::App* c = app.add_subcommand(
      "classify",
      "New records classified by a rule that predsel rule --model wrote: each one's assigned group and "
      "posterior probabilities, and the classification table when the file has the groups");
  // CLI11 fills positional arguments in the order they are added: in "classify rule.json new.csv"
  // the first word is the model and the second the data. Swapping these two calls would swap the
  // meaning of the words.
  c->add_option("model", r.model, "The rule, a JSON file written by predsel rule --model")->required();
  c->add_option("file", r.data.file, "Delimited text file with a header row of names; - for standard input")
      ->required();
  c->add_option("--delimiter", r.data.delimiter, "comma, semicolon, tab or blanks (default: detected)");
  c->add_option("--decimal", r.data.decimal,
                "The decimal mark, . or , (default: a comma in a semicolon-separated file whose numbers are "
                "written with one)");
  listOption(*c, "--missing", r.data.missing, "TEXTS",
             "Texts that mark a missing value, comma-separated, besides empty, NA, NaN and .");
  c->add_option("-o,--output", r.output,
                "Write each record's assigned group and posterior probabilities to this file instead of standard "
                "output");
  c->add_option("--format", r.format, "csv or json (default: csv)")->check(oneOf({"csv", "json"}));
  c->add_option("--report", r.report,
                "Write a text report to this file: the records used, and the classification table and hit rate "
                "when the file has the model's group column");
  c->add_flag("--force", r.force, "Replace output files that exist");
}

// List items as written with blanks after the commas ("a, b") name the
// same columns as without them.
void trimItems(std::vector<std::string>& items) {
  // The new string is complete before item is overwritten, so trimBlanks may return a view into
  // item. No item is removed, so the list keeps its length.
  for (std::string& item : items) item = std::string(trimBlanks(item));
}

// A list added to DataOptions must be added here too, or its items keep their blanks. The file and
// the group column are single values and stay as typed.
void trimLists(DataOptions& data) {
  trimItems(data.groups);
  trimItems(data.variables);
  trimItems(data.missing);
  trimItems(data.excluded);
}

// The subcommand a command line names, for messages.
std::string commandOf(int argc, const char* const* argv) {
  // Works on the raw words, so the name is ready before the parse and even when the parse fails.
  // The scan starts at 1 because argv[0] is the program itself, and the first match wins.
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    // These names repeat the ones given to add_subcommand and must change with them.
    if (word == "hitrate" || word == "exchange" || word == "allsubsets" || word == "rule" || word == "classify")
      return std::string(program) + " " + word;
  }
  return program;
}

}  // namespace

Request parseCommandLine(int argc, const char* const* argv) {
  CLI::App app{
      "Choosing predictor variables for discriminant analysis: exhaustive leave-one-out hit rates, the "
      "exchange search by Wilks' lambda, Wilks' lambda of all subsets, the linear discriminant rule of a subset and "
      "the classification of new records by it",
      program};
  app.set_version_flag("--version", about::versionLine(program));
  // Exactly one subcommand must be given; with none the parse fails. The last return of this
  // function relies on that.
  app.require_subcommand(1);
  // An option that a subcommand does not know is not offered to the main app, so --version after a
  // subcommand does not act as the app's version flag.
  app.fallthrough(false);
  // CLI11 keeps references to fields of these five objects, so they must stay in place until the
  // parse returns. A field whose option is absent keeps its initial value, which is how defaults
  // get through.
  HitRateRequest hitRate;
  ExchangeRequest exchange;
  AllSubsetsRequest allSubsets;
  RuleRequest rule;
  ClassifyRequest classify;
  addHitRate(app, hitRate);
  addExchange(app, exchange);
  addAllSubsets(app, allSubsets);
  addRule(app, rule);
  addClassify(app, classify);
  // Words no option takes are named in predsel's words, after the parse.
  for (CLI::App* command : app.get_subcommands({})) command->allow_extras(true);
  const std::string command = commandOf(argc, argv);
  // For rule the text reads "predsel rule: message (see 'predsel rule --help')", so the hint leads
  // to the help of the same subcommand.
  const auto usage = [&](const std::string& message) {
    return CommandLineError(command + ": " + message + " (see '" + command + " --help')");
  };
  // A first word that is neither an option nor a subcommand.
  if (argc > 1 && argv[1][0] != '-' && command == program)
    throw CommandLineError(
        std::string(program) + ": " + std::string(argv[1]) +
        " is not a subcommand; the subcommands are hitrate, exchange, allsubsets, rule and classify (see '" + program +
        " --help')");
  try {
    // CLI11 reports help and version by throwing, and those types derive from ParseError, so their
    // handlers must stand before the one for ParseError; otherwise a request for help would end as
    // a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Once a subcommand has been parsed, help() gives that subcommand's text, so "predsel rule
    // --help" lists the options of rule.
    return TextRequest{app.help()};
  } catch (const CLI::CallForAllHelp&) {
    return TextRequest{app.help("", CLI::AppFormatMode::All)};
  } catch (const CLI::CallForVersion&) {
    return TextRequest{about::versionLine(program) + "\n"};
  } catch (const CLI::ParseError& e) {
    throw usage(parseFailure(e));
  }
  // With no argument, get_subcommands gives the subcommands found on the command line; with an
  // empty filter, as above, it gives all that are registered. Extras are allowed, so the parse
  // lets unknown words through, and this test must run before a request is returned.
  for (const CLI::App* chosen : app.get_subcommands())
    if (!chosen->remaining().empty()) {
      const std::string& file = chosen == app.get_subcommand("hitrate")    ? hitRate.data.file
                                : chosen == app.get_subcommand("exchange") ? exchange.data.file
                                                                           : allSubsets.data.file;
      throw usage(leftOverWords(chosen->remaining(), file));
    }
  trimLists(hitRate.data);
  trimItems(hitRate.forced);
  trimItems(hitRate.subjectsSubset);
  trimLists(exchange.data);
  trimItems(exchange.order);
  trimLists(allSubsets.data);
  trimItems(allSubsets.forced);
  trimLists(rule.data);
  trimLists(classify.data);
  if (app.got_subcommand("hitrate")) {
    // An empty list means all groups and passes, two labels pass, and a single label is refused.
    // In this function the count is tested for hitrate alone.
    if (hitRate.data.groups.size() == 1)
      throw usage("--groups names one group; the hit rate compares two or more, LABEL1,LABEL2,...");
    return hitRate;
  }
  if (app.got_subcommand("exchange")) return exchange;
  if (app.got_subcommand("rule")) return rule;
  if (app.got_subcommand("classify")) return classify;
  // One subcommand is certain by now and the other four have been tested, so this is allsubsets. A
  // new subcommand needs its own test above, or its command line would be answered with the
  // allsubsets request.
  return allSubsets;
}

}  // namespace predsel
