print_data_line <- function(data) {
  cat(sprintf("Records: %d used of %d (%d left out with a missing value)\n", data$records_used,
              data$records_read, data$left_out_missing$records))
  cat("Groups:", paste(sprintf("%s (%d)", data$groups$label, data$groups$size), collapse = ", "), "\n")
}

print.predsel_allsubsets <- function(x, ...) {
  cat("predsel: Wilks' lambda of all subsets, the best of each size (", x$method, ")\n", sep = "")
  print_data_line(x$data)
  print(x$subsets, row.names = FALSE, ...)
  invisible(x)
}

print.predsel_exchange <- function(x, ...) {
  cat("predsel: the exchange search, best subsets by Wilks' lambda\n")
  print_data_line(x$data)
  print(x$subsets[, c("size", "variables", "lambda", "f_ratio", "p_value", "next_variable")], row.names = FALSE,
        ...)
  if (!is.null(x$exact)) {
    cat("\nThe exact best subset of each size (branch and bound)\n")
    print(x$exact, row.names = FALSE, ...)
  }
  invisible(x)
}

print.predsel_rule <- function(x, ...) {
  cat("predsel: the linear discriminant rule\n")
  print_data_line(x$data)
  cat("\nClassification table, resubstitution:\n")
  print(x$resubstitution$table, ...)
  cat(sprintf("Hit rate: %.1f %%; leave-one-out: %.1f %%\n", x$resubstitution$percent, x$leave_one_out$percent))
  invisible(x)
}

print.predsel_hitrate <- function(x, ...) {
  cat("predsel: leave-one-out hit rates of the linear discriminant rule, priors ", x$priors_said, "\n", sep = "")
  print_data_line(x$data)
  cat("\nThe best subsets overall\n")
  print(x$overall, row.names = FALSE, ...)
  invisible(x)
}
