<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>TQSTRING_ABOUT</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>TQSTRING_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>TQSTRING_ALREADY_RUNNING</source>
        <translation>Already running</translation>
    </message>
    <message>
        <source>TQSTRING_AS_FILE</source>
        <translation>File</translation>
    </message>
    <message>
        <source>TQSTRING_AS_PRINT</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>TQSTRING_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>TQSTRING_CAPTURE</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>TQSTRING_CHOOSE_FOLDER</source>
        <translation>Select the Folder</translation>
    </message>
    <message>
        <source>TQSTRING_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>TQSTRING_CLOSE_UNINSTALL</source>
        <translation>Exit the executed program for Uninstallation</translation>
    </message>
    <message>
        <source>TQSTRING_COMPATIBILITY_FILE</source>
        <translation>Invalid file type</translation>
    </message>
    <message>
        <source>TQSTRING_COMPATIBLE_MODE</source>
        <translation>Compatible Mode</translation>
    </message>
    <message>
        <source>TQSTRING_CONTRAST</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>TQSTRING_DUPLICATED_FILE</source>
        <translation>This file is already registered in the playlist</translation>
    </message>
    <message>
        <source>TQSTRING_FAIL_TO_OPEN</source>
        <translation>Fail to open</translation>
    </message>
    <message>
        <source>TQSTRING_FILE_NAME</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>TQSTRING_FILE_OPENED</source>
        <translation>File opend</translation>
    </message>
    <message>
        <source>TQSTRING_HIDE</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>TQSTRING_KMH</source>
        <translation>km/h</translation>
    </message>
    <message>
        <source>TQSTRING_LANGUAGE</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>TQSTRING_LANGUAGE_REQUIRE_RESTART</source>
        <translation>Changing the language will require restarting application.</translation>
    </message>
    <message>
        <source>TQSTRING_LOADING_FILES</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>TQSTRING_MAXIMIZE</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>TQSTRING_MINIMIZE</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>TQSTRING_MODEL</source>
        <translation>
Model:</translation>
    </message>
    <message>
        <source>TQSTRING_MUTE</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>TQSTRING_NAMERROR_FILE</source>
        <translation>Invalid file name</translation>
    </message>
    <message>
        <source>TQSTRING_NEXT_FILE</source>
        <translation>Move to the next file</translation>
    </message>
    <message>
        <source>TQSTRING_NEXT_FRAME</source>
        <translation>Move to the next frame</translation>
    </message>
    <message>
        <source>TQSTRING_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>TQSTRING_NO_PLAY_FILE</source>
        <translation>No play file</translation>
    </message>
    <message>
        <source>TQSTRING_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TQSTRING_OPEN_FILE</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>TQSTRING_OPEN_FOLDER</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>TQSTRING_OVERWRITE</source>
        <translation>Overwrite?</translation>
    </message>
    <message>
        <source>TQSTRING_PAUSE</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>TQSTRING_PLAY</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>TQSTRING_PREPARING_FILES</source>
        <translation>preparing...</translation>
    </message>
    <message>
        <source>TQSTRING_PREVIOUS_FILE</source>
        <translation>Move to the previous file</translation>
    </message>
    <message>
        <source>TQSTRING_PRINT</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>TQSTRING_QUIT</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>TQSTRING_REMOVE</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT</source>
        <translation>Accident report</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_FAILED</source>
        <translation>The accident report was not made: the report form could not be filled in and saved.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_NOT_WRITTEN</source>
        <translation>The accident report was not made: the chosen file cannot be written.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_NO_PROGRAM</source>
        <translation>The accident report was not made: the spreadsheet program (LibreOffice Calc) could not be started.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_SAVED</source>
        <translation>The accident report was saved as %1. There is no program here to open .%2 files.</translation>
    </message>
    <message>
        <source>TQSTRING_REPORT_UNTOUCHED</source>
        <translation>The file %1 is untouched.</translation>
    </message>
    <message>
        <source>TQSTRING_RESTORE_WINDOW</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_AS</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_FAILED</source>
        <translation>The picture could not be saved as %1.</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_KEPT</source>
        <translation>The captured picture stays at %1.</translation>
    </message>
    <message>
        <source>TQSTRING_SAVE_FILE</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>TQSTRING_SELECT_ALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>TQSTRING_SHOW</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>TQSTRING_SPEED</source>
        <translation>Paly back speed</translation>
    </message>
    <message>
        <source>TQSTRING_START_TIME</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>TQSTRING_STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_EVENT</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_MANUAL</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_PARKING</source>
        <translation>Parking</translation>
    </message>
    <message>
        <source>TQSTRING_TYPE_PARKING_EVENT</source>
        <translation>Parking.E</translation>
    </message>
    <message>
        <source>TQSTRING_UNMUTE</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>TQSTRING_VERSION</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>TQSTRING_VIDEO_FILE</source>
        <translation>Video File</translation>
    </message>
    <message>
        <source>TQSTRING_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_IN</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_ORIGINAL</source>
        <translation>Zoom Original</translation>
    </message>
    <message>
        <source>TQSTRING_ZOOM_OUT</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>TQ_STRING_AUTO_LANGUAGE</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>TQ_STRING_ENGLISH</source>
        <translation>English</translation>
    </message>
    <message>
        <source>TQ_STRING_RUSSIAN</source>
        <translation>русский</translation>
    </message>
</context>
</TS>
