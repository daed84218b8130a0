\name{predsel-package}
\alias{predsel-package}
\docType{package}
\title{Choosing predictor variables for discriminant analysis}
\description{
The searches of the command predsel on data frames:
\code{\link{predsel_hitrate}}, \code{\link{predsel_allsubsets}}, \code{\link{predsel_exchange}} and
\code{\link{predsel_rule}}.  Each takes a data frame (or matrix) of
predictors and the groups, leaves out records with \code{NA} and counts
them, and returns data frames with a list of the settings.
}
\examples{
predsel_allsubsets(iris[1:4], iris$Species, best = 1, threads = 1)$subsets
}
