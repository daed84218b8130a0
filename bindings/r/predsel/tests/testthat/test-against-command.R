# The package against the command on the bundled data sets: the same
# subsets and the same numbers, to the last bit of what the JSON holds.

for (name in names(group_columns)) {
  test_that(paste("all subsets of", name, "as the command lists them"), {
    skip_without_command()
    frame <- read_example(name)
    group <- group_columns[[name]]
    expected <- command_json(frame, group, "allsubsets", "--quiet", "--best", "3", "--max-size", "4")
    found <- predsel_allsubsets(frame[setdiff(names(frame), group)], frame[[group]], best = 3, max_size = 4)
    expect_identical(found$subsets$u_ratio, expected$subsets$u_ratio)
    expect_identical(found$subsets$variables, joined(expected$subsets$variables))
    expect_identical(found$subsets$size, as.integer(expected$subsets$size))
    expect_identical(found$method, expected$method)
    expect_identical(found$data$groups$size, as.integer(expected$data$groups$size))
  })

  test_that(paste("the exchange search of", name, "as the command reports it"), {
    skip_without_command()
    frame <- read_example(name)
    group <- group_columns[[name]]
    expected <- command_json(frame, group, "exchange", "--quiet", "--exact")
    found <- predsel_exchange(frame[setdiff(names(frame), group)], frame[[group]], exact = TRUE)
    s <- expected$subsets
    for (column in c("lambda", "f_ratio", "df1", "df2", "p_value", "p_approximation", "f_to_enter",
                     "f_to_enter_p")) {
      expect_identical(found$subsets[[column]], as.numeric(s[[column]]), label = column)
    }
    expect_identical(found$subsets$variables, joined(s$variables))
    expect_identical(found$subsets$next_variable, s$next_variable)
    expect_identical(found$exact$lambda, expected$exact$lambda)
    expect_identical(found$exact$variables, joined(expected$exact$variables))
  })
}

test_that("the rule of pima_train as the command fits it", {
  skip_without_command()
  frame <- read_example("pima_train")
  expected <- command_json(frame, "type", "rule")
  found <- predsel_rule(frame[1:7], frame$type)
  expect_identical(unname(found$means), expected$means)
  expect_identical(unname(found$covariance), expected$covariance)
  expect_identical(unname(found$classification_functions$coefficients),
                   expected$classification_functions$coefficients)
  expect_identical(found$canonical$eigenvalues, expected$canonical$eigenvalues)
  expect_identical(unname(found$resubstitution$table), matrix(as.integer(expected$resubstitution$table), 2))
  expect_identical(found$leave_one_out$hits, as.numeric(expected$leave_one_out$hits))
})

for (name in names(group_columns)) {
  test_that(paste("the hit rates of", name, "as the command ranks them"), {
    skip_without_command()
    frame <- read_example(name)
    group <- group_columns[[name]]
    expected <- command_json(frame, group, "hitrate", "--quiet", "--max-size", "3", "--best", "5")
    found <- predsel_hitrate(frame[setdiff(names(frame), group)], frame[[group]], max_size = 3, best = 5)
    for (table in c("overall", "by_size")) {
      e <- expected[[table]]
      f <- found[[table]]
      expect_identical(f$variables, joined(e$variables))
      expect_identical(f$total, as.integer(e$total))
      expect_identical(f$percent, as.numeric(e$percent))
      expect_identical(f$rank, as.integer(e$rank))
      hits <- do.call(rbind, e$hits)
      for (h in seq_along(found$data$groups$label)) {
        expect_identical(f[[paste0("hits_", found$data$groups$label[h])]], as.integer(hits[, h]))
      }
    }
    expect_identical(unname(found$priors), expected$priors)
    expect_identical(found$subsets_evaluated, as.numeric(expected$subsets_evaluated))
  })
}
