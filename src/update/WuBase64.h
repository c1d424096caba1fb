#pragma once
// Base64 of the update engine's "Authorization: Basic" header.
#include <QString>

// RFC 4648 Base64 with "=" padding of text, each character taken as its low byte.
QString Base64Encode(const QString& text);
