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
                   threads = NULL, groups = NULL)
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
}
\examples{
found <- predsel_allsubsets(iris[1:4], iris$Species, best = 2, threads = 1)
found
found$subsets[found$subsets$rank == 1, ]
}
