# validate and seed against the command's --validate and --seed: the same
# folds, choices and rates, to the last bit of what the JSON holds, on any
# number of threads; and the command's refusals.

na_for_null <- function(values) vapply(values, function(v) if (is.null(v)) NA_real_ else v, numeric(1))

expect_same_validation <- function(found, expected) {
  e <- jsonlite::read_json(expected, simplifyVector = FALSE)$validation
  sizes <- e$sizes
  v <- found$validation
  expect_identical(v$size, vapply(sizes, function(s) as.integer(s$size), integer(1)))
  expect_identical(v$variables, vapply(sizes, function(s) paste(unlist(s$variables), collapse = ";"),
                                       character(1)))
  expect_identical(v$apparent, na_for_null(lapply(sizes, `[[`, "apparent_percent")))
  expect_identical(v$validated, na_for_null(lapply(sizes, `[[`, "validated_percent")))
  expect_identical(v$std_error, na_for_null(lapply(sizes, `[[`, "standard_error")))
  expect_identical(v$hits, vapply(sizes, function(s) as.integer(s$hits), integer(1)))
  expect_identical(v$same_subset, vapply(sizes, function(s) as.integer(s$same_subset_folds), integer(1)))
  expect_identical(v$folds, rep(as.integer(e$folds * e$repeats), length(sizes)))
  s <- found$validation_summary
  expect_identical(s$best_size, if (is.null(e$best_size)) NA_integer_ else as.integer(e$best_size))
  expect_identical(s$one_se_size, if (is.null(e$one_standard_error_size)) NA_integer_ else
    as.integer(e$one_standard_error_size))
  expect_identical(c(s$folds, s$repeats), as.integer(c(e$folds, e$repeats)))
  expect_identical(s$seed, as.numeric(e$seed))
  expect_identical(s$priors, e$priors)
  choices <- found$validation_choices
  expect_identical(choices$variables, vapply(e$choices, function(c) paste(unlist(c$variables), collapse = ";"),
                                             character(1)))
  expect_identical(choices$hits, vapply(e$choices, function(c) if (is.null(c$hits)) NA_integer_ else
    as.integer(c$hits), integer(1)))
}

cases <- list(
  list(name = "iris", search = "hitrate", args = c("--validate", "5x2"), options = list(validate = "5x2")),
  list(name = "wine", search = "hitrate", args = c("--validate", "4", "--seed", "7", "--max-size", "3"),
       options = list(validate = 4, seed = 7, max_size = 3)),
  list(name = "iris", search = "allsubsets", args = c("--validate", "5x2"), options = list(validate = c(5, 2))),
  list(name = "pima_train", search = "allsubsets", args = c("--validate", "5x3", "--priors", "0.3,0.7"),
       options = list(validate = "5x3", priors = c(0.3, 0.7))),
  list(name = "wdbc", search = "allsubsets",
       args = c("--validate", "3", "--seed", "11", "--method", "bound", "--max-size", "3"),
       options = list(validate = 3, seed = 11, method = "bound", max_size = 3))
)

for (case in cases) {
  test_that(paste(case$search, "validation of", case$name, paste(case$args, collapse = " "), "as the command's"), {
    skip_without_command()
    frame <- read_example(case$name)
    group <- group_columns[[case$name]]
    expected <- do.call(command_file, c(list(frame, group, case$search, "--quiet"), as.list(case$args)))
    on.exit(unlink(expected))
    search <- if (case$search == "hitrate") predsel_hitrate else predsel_allsubsets
    found <- do.call(search, c(list(frame[setdiff(names(frame), group)], frame[[group]]), case$options))
    expect_same_validation(found, expected)
  })
}

test_that("the validation is the same on one and eight threads", {
  x <- iris[1:4]
  for (search in list(predsel_hitrate, predsel_allsubsets)) {
    one <- search(x, iris$Species, validate = "4x2", seed = 3, threads = 1)
    eight <- search(x, iris$Species, validate = "4x2", seed = 3, threads = 8)
    expect_identical(one$validation, eight$validation)
    expect_identical(one$validation_choices, eight$validation_choices)
    expect_identical(one$validation_summary, eight$validation_summary)
  }
})

test_that("no validation without validate", {
  expect_null(predsel_hitrate(iris[1:4], iris$Species, threads = 1)$validation)
  expect_null(predsel_allsubsets(iris[1:4], iris$Species, threads = 1)$validation)
})

tiny <- data.frame(a = c(1, 2, 3, 4, 8, 9, 7), b = c(2, 1, 5, 3, 9, 7, 8))
tiny_group <- c("a", "a", "a", "a", "b", "b", "b")

test_that("the refusals are the command's", {
  refusals <- list(
    list(list(validate = 1), "the folds are from 2 to 1000000"),
    list(list(validate = "10x0"), "the repeats are from 1 to 1000"),
    list(list(validate = "ten"), "is not K or KxR, K folds and R repeats"),
    list(list(validate = "5x"), "is not K or KxR"),
    list(list(validate = 2.5), "is not K or KxR"),
    list(list(validate = c(2, 3, 4)), "is not K or KxR"),
    list(list(seed = 3), "seed deals the folds of validate, which is not given"),
    list(list(validate = 2, seed = -1), "is not a whole number from 0 to 4294967295"),
    list(list(validate = 4), "--validate 4: group 'b' has 3 records, fewer than the folds")
  )
  for (search in list(predsel_hitrate, predsel_allsubsets)) {
    for (r in refusals) {
      expect_error(do.call(search, c(list(tiny, tiny_group), r[[1]])), r[[2]], fixed = TRUE)
    }
  }
  expect_error(predsel_hitrate(tiny, tiny_group, validate = 2),
               "some fold's training records would hold 1 of them; the hit rate needs two", fixed = TRUE)
  expect_error(predsel_allsubsets(tiny, tiny_group, priors = "proportional"),
               "priors are those of the rule validate fits, which is not given", fixed = TRUE)
})
