# The records a search takes: the complete ones (listwise), their groups as
# codes from 0 and what was left out, counted by the first missing value of
# each record (the group, then the variables in order).
predsel_data <- function(x, group, groups = NULL) {
  if (is.data.frame(x)) {
    numeric <- vapply(x, function(column) is.numeric(column) && !is.logical(column), logical(1))
    if (!all(numeric)) {
      stop(sprintf("column '%s' is not numeric: leave it out of the predictors", names(x)[!numeric][1]),
           call. = FALSE)
    }
    variables <- names(x)
    x <- as.matrix(x)
  } else if (is.matrix(x)) {
    if (!is.numeric(x)) stop("the values must be numbers", call. = FALSE)
    variables <- colnames(x)
    if (is.null(variables)) variables <- paste0("x", seq_len(ncol(x)))
  } else {
    stop("x must be a data frame or a numeric matrix, one row per record", call. = FALSE)
  }
  if (anyDuplicated(variables)) {
    stop(sprintf("the variable name '%s' is given twice", variables[anyDuplicated(variables)]), call. = FALSE)
  }
  storage.mode(x) <- "double"
  group_column <- "group"
  n <- nrow(x)
  if (length(group) != n) {
    stop(sprintf("the groups are %d labels for %d records: give one label per record", length(group), n),
         call. = FALSE)
  }
  label_missing <- is.na(group)
  value_missing <- is.na(x)
  missing <- label_missing | rowSums(value_missing) > 0
  by_column <- integer(0)
  if (any(label_missing)) by_column[group_column] <- sum(label_missing)
  first <- ifelse(label_missing, 0L, max.col(value_missing, ties.method = "first"))
  for (j in seq_along(variables)) {
    count <- sum(missing & !label_missing & first == j)
    if (count > 0) by_column[variables[j]] <- count
  }
  text <- as.character(group)
  if (!is.null(groups)) {
    levels <- as.character(groups)
    if (anyNA(levels) || anyDuplicated(levels)) stop("groups holds a missing or repeated label", call. = FALSE)
  } else if (is.factor(group)) {
    levels <- levels(droplevels(group[!missing]))
  } else {
    levels <- unique(text[!missing])
  }
  codes <- match(text, levels) - 1L
  other <- !missing & is.na(codes)
  kept <- !missing & !is.na(codes)
  if (!any(kept)) stop("no record is complete: every one has a missing value or a group not kept", call. = FALSE)
  sizes <- tabulate(codes[kept] + 1L, nbins = length(levels))
  if (!is.null(groups) && any(sizes == 0)) {
    stop(sprintf("group '%s' has no complete record", levels[sizes == 0][1]), call. = FALSE)
  }
  values <- if (all(kept)) x else x[kept, , drop = FALSE]
  colnames(values) <- variables
  list(values = values, codes = as.integer(codes[kept]), labels = levels, rows = which(kept),
       group_column = group_column, variables = variables,
       summary = list(records_read = n, records_used = sum(kept),
                      left_out_missing = list(records = sum(missing), by_column = as.list(by_column)),
                      left_out_other_groups = as.list(table(text[other])),
                      groups = data.frame(label = levels, size = sizes, stringsAsFactors = FALSE),
                      variables = variables))
}

predsel_threads <- function(threads) {
  if (is.null(threads)) return(0L)
  threads <- as.integer(threads)
  if (length(threads) != 1 || is.na(threads) || threads < 1 || threads > 4096) {
    stop("threads must be from 1 to 4096 (or NULL for every core)", call. = FALSE)
  }
  threads
}

predsel_size <- function(value, name) {
  if (is.null(value)) return(0L)
  value <- as.integer(value)
  if (length(value) != 1 || is.na(value) || value < 1) stop(sprintf("%s must be 1 or more", name), call. = FALSE)
  value
}

predsel_notices <- function(notices) {
  for (notice in notices) warning(notice, call. = FALSE)
}

as_frame <- function(columns) as.data.frame(columns, stringsAsFactors = FALSE)
