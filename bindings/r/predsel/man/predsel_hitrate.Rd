\name{predsel_hitrate}
\alias{predsel_hitrate}
\alias{print.predsel_hitrate}
\title{Leave-one-out hit rates of every subset}
\description{
Every subset of the predictors ranked by its leave-one-out hit rate under
the linear discriminant rule, for two groups or more, as the command
\code{predsel hitrate} ranks them: the best subsets overall and the best
of each size, with the hits of each group.
}
\usage{
predsel_hitrate(x, group, forced = NULL, priors = NULL, best = 10,
                best_per_size = 5, max_size = NULL, threads = NULL,
                groups = NULL, validate = NULL, seed = NULL)
}
\arguments{
  \item{x}{a data frame of numeric columns, or a numeric matrix; one row
    per record.}
  \item{group}{each record's group: a factor (its levels in order) or a
    vector (its labels in order of first appearance).}
  \item{forced}{names of variables every subset holds.}
  \item{priors}{\code{NULL} or \code{"equal"}, \code{"proportional"} (to
    the group sizes), or one value per group, between 0 and 1, summing to
    1.}
  \item{best}{rows of the overall table.}
  \item{best_per_size}{rows of each size's table.}
  \item{max_size}{the largest subset; \code{NULL}: every size.}
  \item{threads}{threads to use; \code{NULL}: every core.  The results are
    the same on any number.}
  \item{groups}{the groups to use, in this order.}
  \item{validate}{\code{NULL}, or the folds K as \code{10}, \code{c(10, 5)}
    or \code{"10x5"} (K folds, R repeats, each with its own folds): the
    best subset of each size chosen again by leave-one-out hits, with the
    search's settings, on the other folds' records, its linear rule fitted there and the fold
    classified by it, as the command's \code{--validate}.  Every group
    needs at least K records.}
  \item{seed}{the seed of the folds, a whole number from 0 to 4294967295
    (default 1), only with \code{validate}; the same seed deals the same
    folds on any machine and any number of threads.}
}
\details{
Records with a missing value (\code{NA}) of a predictor or of the group
are left out (listwise) and counted in \code{$data$left_out_missing}.
Every subset is evaluated: \eqn{2^p - 1} of them for \eqn{p} predictors.
}
\value{
A list of class \code{"predsel_hitrate"}: \code{$overall} and
\code{$by_size}, data frames of \code{rank}, \code{size}, \code{variables}
(names joined by \code{;}), \code{hits_<group>} for each group,
\code{total} and \code{percent}; \code{$priors} as the search used them;
\code{$cut} for two groups (a record goes to the first group when its
discriminant score exceeds it); the counts of the search; \code{$settings}
and \code{$data}.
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
found <- predsel_hitrate(iris[1:4], iris$Species, best = 3, threads = 1)
found
found$by_size[found$by_size$rank == 1, ]
checked <- predsel_hitrate(iris[1:4], iris$Species, max_size = 2, validate = 5, seed = 1, threads = 1)
checked$validation[, c("size", "apparent", "validated", "std_error")]
}
