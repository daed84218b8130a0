\name{predsel_allsubsets}
\alias{predsel_allsubsets}
\alias{print.predsel_allsubsets}
\title{Wilks' lambda of all subsets: the best subsets of each size}
\description{
The best subsets of predictors of each size by Wilks' lambda (the U
ratio), by an exhaustive visit of every subset or by branch and bound, as
the command \code{predsel allsubsets} lists them: the same subsets and
the same numbers on the same data.
}
\usage{
predsel_allsubsets(x, group, best = 10, min_size = 1, max_size = NULL,
                   forced = NULL, method = c("auto", "exhaustive", "bound"),
                   threads = NULL, groups = NULL, validate = NULL,
                   seed = NULL, priors = NULL)
}
\arguments{
  \item{x}{a data frame of numeric columns, or a numeric matrix (its column
    names, or \code{x1} ... \code{xp}, name the variables); one row per
    record.}
  \item{group}{each record's group: a factor (its levels in order) or a
    vector (its labels in order of first appearance).}
  \item{best}{how many subsets of each size are listed.}
  \item{min_size, max_size}{the sizes listed; \code{NULL}: every size.}
  \item{forced}{names of variables every subset holds.}
  \item{method}{\code{"exhaustive"}, \code{"bound"}, or \code{"auto"}: the
    visit while it takes about a second, the bound beyond.}
  \item{threads}{threads to use; \code{NULL}: every core.  The results are
    the same on any number.}
  \item{groups}{the groups to use, in this order; records of the others
    are left out and counted.}
  \item{validate}{\code{NULL}, or the folds K as \code{10}, \code{c(10, 5)}
    or \code{"10x5"} (K folds, R repeats, each with its own folds): the
    subset of smallest lambda of each size chosen again, by the search's
    own method, on the other folds' records, its linear rule fitted there and the fold
    classified by it, as the command's \code{--validate}.  Every group
    needs at least K records.}
  \item{seed}{the seed of the folds, a whole number from 0 to 4294967295
    (default 1), only with \code{validate}; the same seed deals the same
    folds on any machine and any number of threads.}
  \item{priors}{with \code{validate} only: the priors of the rule that
    classifies the held-out records, \code{"equal"} (\code{NULL}),
    \code{"proportional"} or one value per group.}
}
\details{
Records with a missing value (\code{NA}) of a predictor or of the group
are left out (listwise) and counted in \code{$data$left_out_missing}, by
the first missing value of each: the group, then the variables in order.
}
\value{
A list of class \code{"predsel_allsubsets"}: \code{$subsets}, a data frame
of \code{rank}, \code{size}, \code{variables} (names joined by \code{;})
and \code{u_ratio}, one row per listed subset; \code{$dependent_sets};
\code{$method} and the counts of the search; \code{$settings}, the options
as used; \code{$data}, the records used and left out and the groups.
With \code{validate}, also \code{$validation}, a data frame of each size:
\code{size}, \code{variables} (the subset chosen on every record),
\code{apparent} (its leave-one-out hit rate, percent), \code{validated}
(the hit rate on the held-out records, percent), \code{std_error} (fold to
fold), \code{hits}, \code{classified}, \code{folds_without_rate},
\code{same_subset} (the folds that chose the subset chosen on every
record) and \code{folds} (of every repeat), \code{NA} where a size has no
rate; \code{$validation_choices}, each fold's subset of each size; and
\code{$validation_summary}: \code{best_size}, \code{one_se_size} (the
smallest size within a standard error of the best), \code{folds},
\code{repeats}, \code{seed}, \code{chosen_by} and \code{priors}.  The
numbers are those of the command's \code{validation} object.
}
\examples{
found <- predsel_allsubsets(iris[1:4], iris$Species, best = 2, threads = 1)
found
found$subsets[found$subsets$rank == 1, ]
checked <- predsel_allsubsets(iris[1:4], iris$Species, validate = "5x2", seed = 1, threads = 1)
checked$validation[, c("size", "variables", "validated", "std_error", "same_subset", "folds")]
checked$validation_summary$one_se_size
}
