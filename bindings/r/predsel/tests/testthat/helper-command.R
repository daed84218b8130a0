# The command and the bundled data sets, when the tests run from the build
# (PREDSEL, PREDSEL_EXAMPLES); the comparisons with the command are skipped
# without them.
command <- Sys.getenv("PREDSEL")
examples <- Sys.getenv("PREDSEL_EXAMPLES")

skip_without_command <- function() {
  skip_if(command == "" || examples == "", "the command and the bundled data are not given")
  skip_if_not_installed("jsonlite")
}

group_columns <- c(iris = "species", wine = "cultivar", wdbc = "diagnosis", pima_train = "type")

read_example <- function(name) {
  read.csv(file.path(examples, paste0(name, ".csv")), stringsAsFactors = FALSE)
}

# The command's JSON file for these arguments, on the data R holds, written
# with every digit of each double, so that both read the same numbers; the
# caller removes the file.
command_file <- function(frame, group, ...) {
  file <- tempfile(fileext = ".csv")
  out <- tempfile(fileext = ".json")
  on.exit(unlink(file))
  text <- frame
  for (column in names(text)) {
    if (is.numeric(text[[column]])) {
      text[[column]] <- ifelse(is.na(text[[column]]), "", sprintf("%.17g", text[[column]]))
    }
  }
  write.csv(text, file, row.names = FALSE, quote = FALSE, na = "")
  status <- system2(command, c(..., file, "--group", group, "--json", out, "-o", "/dev/null", "--force"),
                    stdout = FALSE, stderr = FALSE)
  stopifnot(status == 0)
  out
}

# The same document, read simplified.
command_json <- function(frame, group, ...) {
  out <- command_file(frame, group, ...)
  on.exit(unlink(out))
  jsonlite::fromJSON(out, simplifyVector = TRUE)
}

joined <- function(names) vapply(names, paste, character(1), collapse = ";")
