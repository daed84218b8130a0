# What the functions take and refuse: NA left out and counted, the
# command's errors as R errors, the same results on any number of threads.

test_that("NA is left out listwise and counted", {
  h <- iris[1:4]
  h[5, 1] <- NA
  found <- predsel_hitrate(h, iris$Species, threads = 1)
  expect_identical(found$data$left_out_missing$records, 1L)
  expect_identical(found$overall, predsel_hitrate(h[-5, ], iris$Species[-5], threads = 1)$overall)
  x <- iris[1:4]
  g <- iris$Species
  x[4, 2] <- NA
  x[4, 3] <- NA
  x[11, 4] <- NA
  g[21] <- NA
  found <- predsel_exchange(x, g, exact = TRUE, threads = 1)
  expect_identical(found$data$records_used, 147L)
  expect_identical(found$data$left_out_missing$records, 3L)
  expect_identical(found$data$left_out_missing$by_column,
                   list(group = 1L, Sepal.Width = 1L, Petal.Width = 1L))
  keep <- setdiff(1:150, c(4, 11, 21))
  complete <- predsel_exchange(x[keep, ], g[keep], exact = TRUE, threads = 1)
  expect_identical(found$subsets, complete$subsets)
  expect_identical(found$exact, complete$exact)
})

test_that("a matrix, a factor or a vector of any labels give the same subsets", {
  frame <- predsel_allsubsets(iris[1:4], iris$Species, threads = 1)
  m <- as.matrix(iris[1:4])
  expect_identical(predsel_allsubsets(m, as.character(iris$Species), threads = 1)$subsets, frame$subsets)
  unnamed <- predsel_allsubsets(unname(m), as.integer(iris$Species), threads = 1)
  expect_identical(unnamed$data$variables, c("x1", "x2", "x3", "x4"))
  expect_identical(unnamed$subsets$u_ratio, frame$subsets$u_ratio)
  two <- predsel_allsubsets(iris[1:4], iris$Species, groups = c("virginica", "versicolor"), threads = 1)
  expect_identical(two$data$groups$label, c("virginica", "versicolor"))
  expect_identical(two$data$records_used, 100L)
})

test_that("errors carry the command's message", {
  x <- iris[1:4]
  g <- iris$Species
  expect_error(predsel_allsubsets(x, rep("a", 150)), "Wilks' lambda needs at least two groups", fixed = TRUE)
  expect_error(predsel_rule(x, rep("a", 150)), "the rule needs two groups or more", fixed = TRUE)
  expect_error(predsel_hitrate(x, rep("a", 150)), "the hit rate needs two groups or more", fixed = TRUE)
  expect_error(predsel_hitrate(x, g, priors = c(0.5, 0.5)), "--priors: '0.5,0.5' is not", fixed = TRUE)
  expect_error(predsel_exchange(x, g[-1]), "the groups are 149 labels for 150 records", fixed = TRUE)
  expect_error(predsel_allsubsets(x, g, forced = "Petal.Area"), "--forced: 'Petal.Area' is not one of the predictors",
               fixed = TRUE)
  expect_error(predsel_allsubsets(iris, g), "column 'Species' is not numeric", fixed = TRUE)
  expect_error(predsel_allsubsets(x, g, threads = 0), "threads must be from 1 to 4096", fixed = TRUE)
  set.seed(1)
  wide <- matrix(rnorm(200 * 65), 200)
  expect_error(predsel_allsubsets(wide, rep(1:2, 100)), "at most 64 predictors, and 65 are chosen", fixed = TRUE)
})

test_that("a group of one record is a warning", {
  g <- as.character(iris$Species)
  g[1] <- "setosa?"
  expect_warning(predsel_allsubsets(iris[1:4], g, best = 1, threads = 1),
                 "group 'setosa?' has a single record (row 1)", fixed = TRUE)
})

test_that("the same results on 1, 2 and 8 threads", {
  x <- as.matrix(iris[1:4])
  set.seed(2)
  x <- cbind(x, matrix(rnorm(150 * 16), 150))
  colnames(x) <- paste0("v", 1:20)
  runs <- lapply(c(1, 2, 8), function(t) {
    list(predsel_hitrate(x[, 1:12], iris$Species, best = 5, max_size = 4, threads = t)$by_size,
         predsel_allsubsets(x, iris$Species, best = 3, method = "bound", threads = t)$subsets,
         predsel_allsubsets(x, iris$Species, best = 3, max_size = 3, method = "exhaustive", threads = t)$subsets,
         predsel_exchange(x, iris$Species, exact = TRUE, threads = t)$exact)
  })
  expect_identical(runs[[2]], runs[[1]])
  expect_identical(runs[[3]], runs[[1]])
})
