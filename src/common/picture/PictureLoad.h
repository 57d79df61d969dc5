#pragma once
// Loading a picture from a file path or an address (file:, http:, https:, ftp:).

#include <QImage>
#include <QString>

namespace SetData {

// The picture at the path or address, or a null image when it cannot be read. Addresses that carry
// a user or password are refused: credentials go to LoadFtpPicture as options, never in an address.
QImage LoadPictureFromPath(const QString& pathOrAddress, int timeoutSeconds = 15);

// The FTP case of the picture window: the file on the server, logging in with user and password.
QImage LoadFtpPicture(const QString& host, const QString& fileName, const QString& user,
                      const QString& password, int timeoutSeconds = 15);

// Picture numbers become file names: only letters, digits, "_" and "-" are taken.
bool IsValidPictureNumber(const QString& imageID);

} // namespace SetData
