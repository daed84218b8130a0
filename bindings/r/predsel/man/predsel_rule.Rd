\name{predsel_rule}
\alias{predsel_rule}
\alias{print.predsel_rule}
\title{The linear discriminant rule and its leave-one-out classification}
\description{
The linear discriminant rule of every predictor, as the command
\code{predsel rule} fits it: the group means and pooled covariance, the
classification and canonical functions, the classification tables by
resubstitution and leave-one-out, and each record's assigned group,
posterior probabilities and canonical scores.
}
\usage{
predsel_rule(x, group, priors = "equal", groups = NULL)
}
\arguments{
  \item{x}{a data frame of numeric columns, or a numeric matrix; one row
    per record.}
  \item{group}{each record's group: a factor or a vector.}
  \item{priors}{\code{"equal"}, \code{"proportional"} (to the group sizes)
    or one value per group, between 0 and 1, summing to 1.}
  \item{groups}{the groups to use, in this order.}
}
\details{
Records with a missing value are left out (listwise) and counted in
\code{$data$left_out_missing}.
}
\value{
A list of class \code{"predsel_rule"}: \code{$records}, a data frame of
each record's \code{row}, \code{group}, \code{assigned}, posteriors
(\code{posterior_<group>}), leave-one-out classification
(\code{loo_assigned}, \code{loo_posterior_<group>}, \code{NA} where a
record has none) and scores (\code{score_<k>}); \code{$means},
\code{$covariance}, \code{$classification_functions}, \code{$canonical},
\code{$resubstitution}, \code{$leave_one_out}, \code{$priors},
\code{$settings} and \code{$data}.
}
\examples{
fitted <- predsel_rule(iris[1:4], iris$Species)
fitted
head(fitted$records[, c("group", "assigned", "loo_assigned")])
}
