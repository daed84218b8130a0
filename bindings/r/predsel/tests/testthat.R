library(testthat)
library(predsel)

test_check("predsel")
