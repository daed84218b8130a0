predsel_allsubsets <- function(x, group, best = 10, min_size = 1, max_size = NULL, forced = NULL,
                               method = c("auto", "exhaustive", "bound"), threads = NULL, groups = NULL) {
  method <- match.arg(method)
  d <- predsel_data(x, group, groups)
  settings <- list(best = predsel_size(best, "best"), min_size = predsel_size(min_size, "min_size"),
                   max_size = predsel_size(max_size, "max_size"), forced = as.character(forced),
                   method = method, threads = predsel_threads(threads))
  r <- .predsel_allsubsets(d$values, d$codes, d$labels, d$rows, d$group_column, settings$best, settings$min_size,
                           settings$max_size, settings$forced, settings$method, settings$threads)
  predsel_notices(r$notices)
  r$notices <- NULL
  r$subsets <- as_frame(r$subsets)
  r$dependent_sets <- as_frame(r$dependent_sets)
  r$settings <- settings
  r$data <- d$summary
  structure(r, class = "predsel_allsubsets")
}

predsel_exchange <- function(x, group, min_size = 1, max_size = NULL, order = NULL, exact = FALSE,
                             threads = NULL, groups = NULL) {
  d <- predsel_data(x, group, groups)
  settings <- list(min_size = predsel_size(min_size, "min_size"), max_size = predsel_size(max_size, "max_size"),
                   order = as.character(order), exact = isTRUE(exact), threads = predsel_threads(threads))
  r <- .predsel_exchange(d$values, d$codes, d$labels, d$rows, d$group_column, settings$min_size,
                         settings$max_size, settings$order, settings$exact, settings$threads)
  predsel_notices(r$notices)
  r$notices <- NULL
  r$subsets <- as_frame(r$subsets)
  r$exact <- if (settings$exact) as_frame(r$exact) else NULL
  r$settings <- settings
  r$data <- d$summary
  structure(r, class = "predsel_exchange")
}

predsel_rule <- function(x, group, priors = "equal", groups = NULL) {
  d <- predsel_data(x, group, groups)
  priors_text <- if (is.character(priors)) priors else paste(format(as.numeric(priors), digits = 17),
                                                            collapse = ",")
  r <- .predsel_rule(d$values, d$codes, d$labels, d$rows, d$group_column, priors_text)
  labels <- d$labels
  dimnames(r$means) <- list(labels, d$variables)
  dimnames(r$covariance) <- list(d$variables, d$variables)
  dimnames(r$classification_functions$coefficients) <- list(labels, d$variables)
  names(r$classification_functions$constants) <- labels
  names(r$priors$values) <- labels
  for (t in c("resubstitution", "leave_one_out")) dimnames(r[[t]]$table) <- list(group = labels, assigned = labels)
  records <- data.frame(row = d$rows, group = labels[d$codes + 1L], assigned = labels[r$assigned + 1L],
                        stringsAsFactors = FALSE)
  posteriors <- r$posteriors
  colnames(posteriors) <- paste0("posterior_", labels)
  without <- r$assigned_without >= 0
  loo <- r$posteriors_without
  loo[!without, ] <- NA
  colnames(loo) <- paste0("loo_posterior_", labels)
  scores <- r$scores
  colnames(scores) <- if (ncol(scores) > 0) paste0("score_", seq_len(ncol(scores))) else character(0)
  records <- cbind(records, as.data.frame(posteriors),
                   data.frame(loo_assigned = ifelse(without, labels[pmax(r$assigned_without, 0L) + 1L], NA),
                              stringsAsFactors = FALSE),
                   as.data.frame(loo), as.data.frame(scores))
  r$records <- records
  r$assigned <- r$posteriors <- r$assigned_without <- r$posteriors_without <- r$scores <- NULL
  r$settings <- list(priors = priors)
  r$data <- d$summary
  structure(r, class = "predsel_rule")
}

predsel_hitrate <- function(x, group, forced = NULL, priors = NULL, best = 10, best_per_size = 5, max_size = NULL,
                            threads = NULL, groups = NULL) {
  d <- predsel_data(x, group, groups)
  priors_text <- if (is.null(priors)) "" else if (is.character(priors)) priors else
    paste(format(as.numeric(priors), digits = 17), collapse = ",")
  settings <- list(forced = as.character(forced), priors = priors, best = predsel_size(best, "best"),
                   best_per_size = predsel_size(best_per_size, "best_per_size"),
                   max_size = predsel_size(max_size, "max_size"), threads = predsel_threads(threads))
  r <- .predsel_hitrate(d$values, d$codes, d$labels, d$rows, d$group_column, settings$forced, priors_text,
                        settings$best, settings$best_per_size, settings$max_size, settings$threads)
  predsel_notices(r$notices)
  r$notices <- NULL
  r$overall <- as_frame(r$overall)
  r$by_size <- as_frame(r$by_size)
  names(r$priors) <- d$labels
  r$settings <- settings
  r$data <- d$summary
  structure(r, class = "predsel_hitrate")
}
