#include "stream/RowSource.h"

BmpRowSource::BmpRowSource(BmpReader reader) : m_reader(std::move(reader)) {}
