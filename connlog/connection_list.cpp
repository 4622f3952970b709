#include "connlog/connection_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lf {

namespace {

// Beyond this many unread changes the journal is dropped and the view resynchronises.
constexpr size_t kJournalLimit = 100000;

int Sign(int value) {
    return (value > 0) - (value < 0);
}

int CompareBytes(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    int result = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (result != 0) {
        return Sign(result);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The address's four octets as one number, first octet most significant.
uint32_t AddressKey(std::string_view text) {
    uint32_t key = 0;
    size_t pos = 0;
    for (int octet = 0; octet < 4; ++octet) {
        uint32_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[pos++] - '0');
        }
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
        }
        key = (key << 8) | (value & 0xFF);
    }
    return key;
}

int UnitRank(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    static constexpr std::string_view units[] = {"es", "KB", "MB", "GB", "TB", "PB"};
    std::string_view tail = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    for (int rank = 0; rank < 6; ++rank) {
        if (tail == units[rank]) {
            return rank + 1;
        }
    }
    return 7;  // unknown units sort after every known one
}

float LeadingNumber(std::string_view text) {
    size_t length = 0;
    while (length < text.size() && std::strchr(".0123456789", text[length]) != nullptr &&
           text[length] != '\0') {
        ++length;
    }
    std::string number(text.substr(0, length));
    return number.empty() ? 0.0f : std::strtof(number.c_str(), nullptr);
}

int CompareTransferred(std::string_view a, std::string_view b) {
    int rankA = UnitRank(a), rankB = UnitRank(b);
    if (rankA != rankB) {
        return rankA < rankB ? -1 : 1;
    }
    float numberA = LeadingNumber(a), numberB = LeadingNumber(b);
    return numberA < numberB ? -1 : (numberA > numberB ? 1 : 0);
}

}  // namespace

struct ConnectionList::Row : ConnectionRow {};

bool IsFinishedStatus(std::string_view status) {
    return status == kStatusDone || status == kStatusTerminated || status == kStatusTimedOut;
}

int CompareCells(int column, const ConnectionRow& a, const ConnectionRow& b) {
    const std::string& left = a.cells[static_cast<size_t>(column)];
    const std::string& right = b.cells[static_cast<size_t>(column)];
    switch (column) {
        case kColumnAddress: {
            uint32_t keyA = AddressKey(left), keyB = AddressKey(right);
            return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
        }
        case kColumnDateTime:
            return a.connectionNumber < b.connectionNumber
                       ? -1
                       : (a.connectionNumber > b.connectionNumber ? 1 : 0);
        case kColumnElapsed:
            if (left.size() != right.size()) {
                return left.size() < right.size() ? -1 : 1;
            }
            return CompareBytes(left, right);
        case kColumnTransferred:
            return CompareTransferred(left, right);
        default:
            return CompareBytes(left, right);
    }
}

ConnectionList::ConnectionList(bool keepJournal) : keepJournal_(keepJournal) {}

ConnectionList::~ConnectionList() = default;

int ConnectionList::InsertRow(std::string_view address, uint32_t connectionNumber,
                              std::string_view dateTime) {
    auto row = std::make_unique<Row>();
    row->connectionNumber = connectionNumber;
    row->cells[kColumnAddress] = address;
    row->cells[kColumnStatus] = kStatusConnected;
    row->cells[kColumnDateTime] = dateTime;

    std::lock_guard lock(listBusy_);
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::Inserted;
        change.connectionNumber = connectionNumber;
        change.row = *row;
        JournalLocked(std::move(change));
    }
    byNumber_[connectionNumber] = row.get();
    rows_.push_back(std::move(row));
    return static_cast<int>(rows_.size() - 1);
}

void ConnectionList::SetCell(uint32_t connectionNumber, int column, std::string_view text) {
    std::lock_guard lock(listBusy_);
    if (Row* row = FindLocked(connectionNumber)) {
        SetCellLocked(*row, column, text);
    }
}

bool ConnectionList::SetCellWhileRunning(uint32_t connectionNumber, int column,
                                         std::string_view text) {
    std::lock_guard lock(listBusy_);
    Row* row = FindLocked(connectionNumber);
    if (row == nullptr || IsFinishedStatus(row->cells[kColumnStatus])) {
        return false;
    }
    SetCellLocked(*row, column, text);
    return true;
}

void ConnectionList::SetCellLocked(Row& row, int column, std::string_view text) {
    row.cells[static_cast<size_t>(column)] = text;
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::CellChanged;
        change.connectionNumber = row.connectionNumber;
        change.column = column;
        change.text = text;
        JournalLocked(std::move(change));
    }
}

FinishedRow ConnectionList::FinishRow(uint32_t connectionNumber, std::string_view elapsed,
                                      std::string_view transferred, std::string_view responseCode,
                                      std::string_view finalStatus, bool autoClear) {
    FinishedRow finished;
    std::lock_guard lock(listBusy_);
    Row* row = FindLocked(connectionNumber);
    if (row == nullptr) {
        return finished;
    }
    const std::pair<int, std::string_view> writes[] = {{kColumnElapsed, elapsed},
                                                       {kColumnTransferred, transferred},
                                                       {kColumnResponseCode, responseCode},
                                                       {kColumnStatus, finalStatus}};
    for (const auto& [column, text] : writes) {
        SetCellLocked(*row, column, text);
    }
    finished.found = true;
    finished.address = row->cells[kColumnAddress];
    finished.fileRequested = row->cells[kColumnFileRequested];
    finished.userAgent = row->cells[kColumnUserAgent];
    finished.referrer = row->cells[kColumnReferrer];
    finished.dateTime = row->cells[kColumnDateTime];
    if (autoClear) {
        RemoveLocked(connectionNumber);
    }
    return finished;
}

void ConnectionList::ClearFinished() {
    std::lock_guard lock(listBusy_);
    for (size_t index = rows_.size(); index-- > 0;) {
        if (IsFinishedStatus(rows_[index]->cells[kColumnStatus])) {
            RemoveLocked(rows_[index]->connectionNumber);
        }
    }
}

void ConnectionList::SortByColumn(int column) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    std::lock_guard lock(listBusy_);
    bool ascending = sortAscending_;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        int order = CompareCells(column, *a, *b);
        return ascending ? order < 0 : order > 0;
    });
    sortAscending_ = !sortAscending_;
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::Reordered;
        change.order.reserve(rows_.size());
        for (const auto& row : rows_) {
            change.order.push_back(row->connectionNumber);
        }
        JournalLocked(std::move(change));
    }
}

bool ConnectionList::SortAscending() const {
    std::lock_guard lock(listBusy_);
    return sortAscending_;
}

std::optional<std::string> ConnectionList::Cell(uint32_t connectionNumber, int column) const {
    std::lock_guard lock(listBusy_);
    const Row* row = FindLocked(connectionNumber);
    if (row == nullptr || column < 0 || column >= kColumnCount) {
        return std::nullopt;
    }
    return row->cells[static_cast<size_t>(column)];
}

std::vector<ConnectionRow> ConnectionList::Rows() const {
    std::lock_guard lock(listBusy_);
    return RowsLocked();
}

size_t ConnectionList::RowCount() const {
    std::lock_guard lock(listBusy_);
    return rows_.size();
}

ListChanges ConnectionList::ChangesSince(uint64_t sequence) {
    ListChanges result;
    std::lock_guard lock(listBusy_);
    result.lastSequence = nextSequence_ - 1;
    if (sequence + 1 < journalStart_) {
        result.resync = true;
        result.rows = RowsLocked();
        journal_.clear();
        journalStart_ = nextSequence_;
        return result;
    }
    auto firstNew = std::find_if(journal_.begin(), journal_.end(), [&](const ListChange& change) {
        return change.sequence > sequence;
    });
    result.changes.assign(std::make_move_iterator(firstNew),
                          std::make_move_iterator(journal_.end()));
    journal_.clear();
    journalStart_ = nextSequence_;
    return result;
}

ConnectionList::Row* ConnectionList::FindLocked(uint32_t connectionNumber) const {
    auto found = byNumber_.find(connectionNumber);
    return found == byNumber_.end() ? nullptr : found->second;
}

void ConnectionList::RemoveLocked(uint32_t connectionNumber) {
    auto found = byNumber_.find(connectionNumber);
    if (found == byNumber_.end()) {
        return;
    }
    Row* row = found->second;
    byNumber_.erase(found);
    // Finished rows sit near the end most of the time: search from there.
    auto position = std::find_if(rows_.rbegin(), rows_.rend(),
                                 [row](const auto& candidate) { return candidate.get() == row; });
    rows_.erase(std::next(position).base());
    if (keepJournal_) {
        ListChange change;
        change.kind = ListChange::Kind::Removed;
        change.connectionNumber = connectionNumber;
        JournalLocked(std::move(change));
    }
}

void ConnectionList::JournalLocked(ListChange change) {
    change.sequence = nextSequence_++;
    if (journal_.size() >= kJournalLimit) {
        // Nobody is draining: forget the changes, the next drain gets a full copy instead.
        journal_.clear();
        journalStart_ = nextSequence_;
        return;
    }
    journal_.push_back(std::move(change));
}

std::vector<ConnectionRow> ConnectionList::RowsLocked() const {
    std::vector<ConnectionRow> rows;
    rows.reserve(rows_.size());
    for (const auto& row : rows_) {
        rows.push_back(*row);
    }
    return rows;
}

}  // namespace lf
