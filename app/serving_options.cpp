/*
 * Copies the settings record's serving fields and the own options into one ServingOptions. It
 * turns the record's integer flags into booleans and attaches the machine file-type list and the
 * product page address.
 */
#include "app/serving_options.h"

#include "app/endpoints.h"
#include "app/machine_file_types.h"

namespace lf {

ServingOptions ServingOptionsFrom(const SettingsRecord& record, const OwnOptions& own) {
    ServingOptions options;
    options.servedFolder = record.servedFolder;
    options.serverName = record.serverName;
    options.passwordDigest = record.accessPasswordBox;
    // The record keeps flags as integers; any non-zero value counts as on, so 2 is on as well as
    // 1.
    options.noFolderContents = record.noFolderContents != 0;
    options.noPathHacking = record.noPathHacking != 0;
    options.restrictByFiltering = record.restrictByFiltering != 0;
    options.connectSound = record.connectSound != 0;
    options.localInterface = record.localInterface;
    options.port = record.port;
    options.language = record.interfaceLanguage;
    options.dateTimeFormat = record.dateTimeFormat;
    options.noReverseResolve = record.noReverseResolve != 0;
    options.autoClearFinished = record.autoClearFinished != 0;
    options.noClientSorting = record.noClientSorting != 0;
    options.automaticLogging = record.automaticLogging != 0;
    options.logLineFormat = record.logLineFormat;
    options.logFilePath = record.logFilePath;
    options.byteRanges = own.byteRanges;
    options.receiveFolder = own.receiveFolder;
    options.phonePages = own.phonePages;
    options.folderArchives = own.folderArchives;
    options.systemFileTypes = own.systemFileTypes;
    // The list is attached only while the option is on. MachineFileTypes reads the file at its
    // first call alone, so only the first such build can touch the disk. The pointer is null when
    // the machine has no readable list.
    if (own.systemFileTypes) {
        options.systemFileTypeList = MachineFileTypes();
    }
    options.productPageUrl = ProductPageUrl();
    return options;
}

}  // namespace lf
