// The table component: a database-bound dataset over one table opened by name, with its
// active index, exclusive and read-only opening, and the table's last auto-increment value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dbengine/components/db_data_set.h"

namespace dbc {

class TLEDRATable : public TLEDRADBDataSet {
 public:
  explicit TLEDRATable(classlib::TComponent* owner = nullptr);
  ~TLEDRATable() override;

  const std::string& TableName() const { return table_name_; }
  // Refused while open.
  void SetTableName(const std::string& name);
  const std::string& IndexName() const { return index_name_; }
  // While open the dataset moves to the first record of the new order.
  void SetIndexName(const std::string& name);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool on);
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool on);

  // The table's last auto-increment value, open or closed.
  std::int32_t GetLastAutoIncValue();

 protected:
  std::unique_ptr<dbe::TDataCursor> CreateCursor() override;
  void SetupIndexAndRange() override;
  bool GetCanModify() const override;

 private:
  std::string table_name_;
  std::string index_name_;
  bool exclusive_ = false;
  bool read_only_ = false;
};

}  // namespace dbc
