\name{predsel_exchange}
\alias{predsel_exchange}
\alias{print.predsel_exchange}
\title{The exchange search for the best subset of each size}
\description{
The best subset of each size by Wilks' lambda, found by forward addition
and one-for-one exchanges, with the F ratio and its probability for
entering the next variable, as the command \code{predsel exchange}
reports it; with \code{exact = TRUE} also the exact best subset of each
size, by branch and bound.
}
\usage{
predsel_exchange(x, group, min_size = 1, max_size = NULL, order = NULL,
                 exact = FALSE, threads = NULL, groups = NULL)
}
\arguments{
  \item{x}{a data frame of numeric columns, or a numeric matrix; one row
    per record.}
  \item{group}{each record's group: a factor or a vector.}
  \item{min_size, max_size}{the sizes searched; \code{NULL}: up to one less
    than the variables.  With one size, the best subset without each of its
    members in turn is listed too.}
  \item{order}{names of the variables the search starts from, in order.}
  \item{exact}{also the exact best subset of each size.}
  \item{threads}{threads for the exact best; \code{NULL}: every core.}
  \item{groups}{the groups to use, in this order.}
}
\details{
Records with a missing value are left out (listwise) and counted in
\code{$data$left_out_missing}.  An F ratio or probability the search
cannot give (no variable could enter) is \code{NA}.
}
\value{
A list of class \code{"predsel_exchange"}: \code{$subsets}, a data frame of
each subset found (\code{size}, \code{variables}, \code{lambda},
\code{f_ratio}, \code{df1}, \code{df2}, \code{p_value},
\code{p_approximation}, \code{next_variable}, \code{f_to_enter} ...);
\code{$exact}, with \code{exact = TRUE}; \code{$end}, \code{$left_out},
\code{$error_df}, \code{$hypothesis_df}, \code{$settings} and
\code{$data}.
}
\examples{
found <- predsel_exchange(iris[1:4], iris$Species, exact = TRUE, threads = 1)
found
found$subsets[, c("size", "variables", "lambda", "p_value")]
}
