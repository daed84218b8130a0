/*
 * Settles before the search whether some process failed. All processes share their statuses in a
 * collective call, so each must call agreeToStart or the others wait; then the lowest-numbered
 * failed process sends its message to process 0. The remaining processes learn the status but get
 * an empty message.
 */
#include "predsel/mpi/agreement.h"

#include <algorithm>
#include <vector>

#include "predsel/command_error.h"

namespace predsel::mpi {

namespace {

constexpr int messageTag = 1;

// The message of process `from`, sent to the first process.
std::string messageOnTheFirst(const ProcessGroup& group, int from, const std::string& mine) {
  if (group.rank() == from) {
    MPI_Send(mine.data(), static_cast<int>(mine.size()), MPI_CHAR, 0, messageTag, group.comm());
    return mine;
  }
  if (!group.reports()) return {};
  MPI_Status status;
  // The receiver does not know the length beforehand, so it probes for the message and sizes the
  // buffer from the result.
  MPI_Probe(from, messageTag, group.comm(), &status);
  int length = 0;
  MPI_Get_count(&status, MPI_CHAR, &length);
  std::string message(static_cast<std::size_t>(length), '\0');
  MPI_Recv(message.data(), length, MPI_CHAR, from, messageTag, group.comm(), MPI_STATUS_IGNORE);
  return group.name(from) + ": " + message;
}

}  // namespace

std::optional<AgreedFailure> agreeToStart(const ProcessGroup& group, const std::optional<Failure>& mine) {
  int status = mine ? mine->status : 0;
  std::vector<int> statuses(static_cast<std::size_t>(group.size()));
  MPI_Allgather(&status, 1, MPI_INT, statuses.data(), 1, MPI_INT, group.comm());
  // Statuses 0, 0, 2, 1 make every process settle on process 2 and status 2.
  const auto failed = std::find_if(statuses.begin(), statuses.end(), [](int s) { return s != 0; });
  if (failed == statuses.end()) return std::nullopt;
  const int first = static_cast<int>(failed - statuses.begin());
  AgreedFailure agreed{first, {*failed, group.rank() == first ? mine->message : std::string()}};
  if (first != 0) agreed.failure.message = messageOnTheFirst(group, first, agreed.failure.message);
  return agreed;
}

void endWith(const Failure& failure) {
  throw failure.status == 2 ? CommandError::usage(failure.message) : CommandError::failed(failure.message);
}

}  // namespace predsel::mpi
