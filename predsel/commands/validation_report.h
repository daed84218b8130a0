// The reports' section on --validate: each size's validated hit rate with
// its standard error beside the apparent rate, how often the folds chose
// the subset chosen on every record, the size of the best validated rate
// and the size the one-standard-error rule chooses; as text, as CSV
// columns and rows, and as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "predsel/commands/selection_validation.h"

namespace predsel {

std::string validationText(const SelectionValidation& v, const std::vector<std::string>& variables);

// The CSV columns the validation adds after a command's own, and as many
// empty fields, for the command's own rows.
std::string validationCsvColumns();
std::string emptyValidationFields();

// The `validation` rows, one per size, in a table whose columns begin
// table,rank,size,variables and have `ownAfterVariables` more of the
// command's own before the validation's: the rank and those are empty, the
// variables are the subset chosen on every record.
std::string validationCsvRows(const SelectionValidation& v, const std::vector<std::string>& variables,
                              int ownAfterVariables);

nlohmann::ordered_json validationJson(const SelectionValidation& v, const std::vector<std::string>& variables);

}  // namespace predsel
