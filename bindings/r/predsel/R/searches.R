# The largest validation asked for, as the command takes it: a fold per
# record of a large file, or repeats enough for any rate.
most_folds <- 1000000
most_repeats <- 1000

# validate as c(K, R): NULL for none, K, c(K, R), or "K" or "KxR".
predsel_folds_and_repeats <- function(validate) {
  if (is.null(validate)) return(NULL)
  said <- paste(format(validate), collapse = ",")
  malformed <- sprintf("validate = %s is not K or KxR, K folds and R repeats, such as 10 or \"10x5\"", said)
  whole <- function(v) is.numeric(v) && !anyNA(v) && all(v == floor(v)) && all(abs(v) < 2^31)
  if (is.character(validate) && length(validate) == 1 && !is.na(validate)) {
    parts <- strsplit(validate, "x", fixed = TRUE)[[1]]
    if (grepl("x$", validate) || !(length(parts) %in% 1:2) || !all(grepl("^[0-9]+$", parts)) ||
        any(nchar(parts) > 9)) {
      stop(malformed, call. = FALSE)
    }
    asked <- as.numeric(parts)
  } else if (whole(validate) && length(validate) %in% 1:2) {
    asked <- as.numeric(validate)
  } else {
    stop(malformed, call. = FALSE)
  }
  if (length(asked) == 1) asked <- c(asked, 1)
  if (asked[1] < 2 || asked[1] > most_folds) {
    stop(sprintf("validate = %s: the folds are from 2 to %d", said, most_folds), call. = FALSE)
  }
  if (asked[2] < 1 || asked[2] > most_repeats) {
    stop(sprintf("validate = %s: the repeats are from 1 to %d", said, most_repeats), call. = FALSE)
  }
  as.integer(asked)
}

# The folds, repeats and seed the search takes: 0 folds for none.
predsel_validation_arguments <- function(validate, seed) {
  asked <- predsel_folds_and_repeats(validate)
  if (!is.null(seed)) {
    if (is.null(asked)) stop("seed deals the folds of validate, which is not given", call. = FALSE)
    if (!is.numeric(seed) || length(seed) != 1 || is.na(seed) || seed != floor(seed) || seed < 0 ||
        seed > 4294967295) {
      stop(sprintf("seed = %s is not a whole number from 0 to 4294967295", paste(format(seed), collapse = ",")),
           call. = FALSE)
    }
  }
  if (is.null(asked)) return(list(folds = 0L, repeats = 1L, seed = 1))
  list(folds = asked[1], repeats = asked[2], seed = if (is.null(seed)) 1 else as.numeric(seed))
}

# The search's validation as the result holds it: a data frame per size,
# one per fold's choice, and what the sizes share.
predsel_put_validation <- function(r) {
  if (is.null(r$validation)) return(r)
  v <- r$validation
  r$validation <- as_frame(v$sizes)
  r$validation_choices <- as.data.frame(v$choices, stringsAsFactors = FALSE, optional = TRUE)
  r$validation_summary <- v$summary
  r
}

predsel_allsubsets <- function(x, group, best = 10, min_size = 1, max_size = NULL, forced = NULL,
                               method = c("auto", "exhaustive", "bound"), threads = NULL, groups = NULL,
                               validate = NULL, seed = NULL, priors = NULL) {
  method <- match.arg(method)
  asked <- predsel_validation_arguments(validate, seed)
  if (!is.null(priors) && asked$folds == 0) {
    stop("priors are those of the rule validate fits, which is not given", call. = FALSE)
  }
  d <- predsel_data(x, group, groups)
  settings <- list(best = predsel_size(best, "best"), min_size = predsel_size(min_size, "min_size"),
                   max_size = predsel_size(max_size, "max_size"), forced = as.character(forced),
                   method = method, threads = predsel_threads(threads))
  if (asked$folds > 0) settings[c("validate", "seed", "priors")] <- list(c(asked$folds, asked$repeats), asked$seed,
                                                                         priors)
  r <- .predsel_allsubsets(d$values, d$codes, d$labels, d$rows, d$group_column, settings$best, settings$min_size,
                           settings$max_size, settings$forced, settings$method, settings$threads, asked$folds,
                           asked$repeats, asked$seed, predsel_priors_text(priors))
  predsel_notices(r$notices)
  r$notices <- NULL
  r$subsets <- as_frame(r$subsets)
  r$dependent_sets <- as_frame(r$dependent_sets)
  r <- predsel_put_validation(r)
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

# Priors as the searches read them: "" for none given.
predsel_priors_text <- function(priors) {
  if (is.null(priors)) "" else if (is.character(priors)) priors else
    paste(format(as.numeric(priors), digits = 17), collapse = ",")
}

predsel_hitrate <- function(x, group, forced = NULL, priors = NULL, best = 10, best_per_size = 5, max_size = NULL,
                            threads = NULL, groups = NULL, validate = NULL, seed = NULL) {
  asked <- predsel_validation_arguments(validate, seed)
  d <- predsel_data(x, group, groups)
  priors_text <- predsel_priors_text(priors)
  settings <- list(forced = as.character(forced), priors = priors, best = predsel_size(best, "best"),
                   best_per_size = predsel_size(best_per_size, "best_per_size"),
                   max_size = predsel_size(max_size, "max_size"), threads = predsel_threads(threads))
  if (asked$folds > 0) settings[c("validate", "seed")] <- list(c(asked$folds, asked$repeats), asked$seed)
  r <- .predsel_hitrate(d$values, d$codes, d$labels, d$rows, d$group_column, settings$forced, priors_text,
                        settings$best, settings$best_per_size, settings$max_size, settings$threads, asked$folds,
                        asked$repeats, asked$seed)
  predsel_notices(r$notices)
  r$notices <- NULL
  r$overall <- as_frame(r$overall)
  r$by_size <- as_frame(r$by_size)
  r <- predsel_put_validation(r)
  names(r$priors) <- d$labels
  r$settings <- settings
  r$data <- d$summary
  structure(r, class = "predsel_hitrate")
}
