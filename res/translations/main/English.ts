<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>QObject</name>
    <message>
        <source>"%1" could not be saved. Check that the folder exists and that you may write to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: a folder of that name is in the way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the disk is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the document could not be written, it may be damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the file is read-only or locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the folder "%2" does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: there is not enough space left on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: you do not have permission to write to this folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" was not saved: this way of saving would break the signatures of the document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Converter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is protected. Please enter a Document Open Password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x %2 mm (%3 x %4 pt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A file with this name already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A0 (841 x 1189 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A1 (594 x 841 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A2 (420 x 594 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A3 (297 x 420 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A4 (210 x 297 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A5 (148 x 210 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A6 (105 x 148 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AES 128-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AES 256-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI A (216 x 279 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI B (279 x 432 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI C (432 x 559 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI D (559 x 864 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Actual Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add "%1" to context menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow changing the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow comments and form filling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow copying text and images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow printing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always close all tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Annotations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure to clear all the records?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B1 (707 x 1000 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B2 (500 x 707 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B3 (353 x 500 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B4 (250 x 353 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B5 (176 x 250 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B6 (125 x 176 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch Process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Batch convert PDFs to Word, Excel, PowerPoint, images, etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blank PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the security of this document needs its owner password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click %1 below, then click %2 in the pop-up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close All Tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close All Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Current Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Other Tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Desktop Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a Blank Page PDF in a second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Cursor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Page Layout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Page View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you enjoy %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to close all tabs or the current tab?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save the changes to "%1"?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to set %1 as your default PDF viewer?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Document Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don't Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don't show again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit text, images and links in your PDF effortlessly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit with %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editing the text and images of a PDF is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Read Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a password to open the document or to change its permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create shortcuts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Files you have recently viewed or worked with will be listed here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find in document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixed Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For Other Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For PDF Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>General</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Grid View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incognito Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect password. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JIS B2 (515 x 728 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JIS B3 (364 x 515 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JIS B4 (257 x 364 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>JIS B5 (182 x 257 mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Later</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>List View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock aspect ratio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Tab to New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Window to Left Side of Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Window to Right Side of Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next (Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No to All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available in this version: the document view has no text selection or side panels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Link</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Recents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Tabs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open converted PDFs after conversion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open in New Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open this attachment with the default application of your desktop?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open, save, print, export and document properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organize PDFs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organizing the pages of a PDF is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1: %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password protect your PDF from unauthorized access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password to change the permissions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password to open the document:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Popular Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous (Shift+Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print your PDF document quickly and easily</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Printing is not available in this version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Producer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quick Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit program when all windows are closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RC4 128-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce your PDF file size without losing quality.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace Tiled Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore last view settings when reopening documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return to the startup page when all tabs are closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select %1 from the list, then click %2 to apply changes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send usage data (program version, device id, features used)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set %1 as default PDF reader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set as Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut successfully created!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Next Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Previous Tab</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simply sort, add, delete PDF pages and etc.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Page Scrolling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Page View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Startup Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Support Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tell us what you think, it helps us make it better.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document could not be printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document does not allow printing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document links to this address:

%1

Open it in your browser?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be renamed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is damaged or is not a PDF document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name cannot contain "/".</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The history of the files you have viewed will not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new name is the same as the old one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passwords must differ: the permissions would bind no one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no page %1: enter a number from 1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This attachment cannot be opened because it could run a program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two Page Scrolling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two Page View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Two Steps to Set %1 as the Default PDF Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlock aspect ration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported file format.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User Guide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes to All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You do not have permission to read this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You've gone Incognito</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>continued from the other end</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CDocPropertyBox</name>
    <message>
        <source>Document Properties</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CEncryptBox</name>
    <message>
        <source>AES 128-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AES 256-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow changing the document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow comments and form filling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow copying text and images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow printing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a password to open the document or to change its permissions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password to change the permissions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password to open the document:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RC4 128-bit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The two passwords must differ: the permissions would bind no one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CFindBar</name>
    <message>
        <source>Close (Esc)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find in document</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Match case</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next (Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1: %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous (Shift+Enter)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searching...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>continued from the other end</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRenameBox</name>
    <message>
        <source>A file with this name already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be renamed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file might have been moved, damaged, or deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name cannot be empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name cannot contain "/".</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file name is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new name is the same as the old one.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSavePromptBox</name>
    <message>
        <source>Do you want to save the changes to "%1"?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don't Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CViewToolBar</name>
    <message>
        <source>Fit Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no page %1: enter a number from 1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainBox</name>
    <message>
        <source>"%1" could not be saved. Check that the folder exists and that you may write to it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: a folder of that name is in the way.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the disk is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the document could not be written, it may be damaged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the file is read-only or locked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: the folder "%2" does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: there is not enough space left on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" could not be saved: you do not have permission to write to this folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" was not saved: the signed document was repaired when it opened and cannot take changes without breaking its signatures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>"%1" was not saved: this way of saving would break the signatures of the document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 bytes)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x %2 mm (%3 x %4 pt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Changing the security of this document needs its owner password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available in this version: the document view has no text selection or side panels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open, save, print, export and document properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF Files (*.pdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Producer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document could not be printed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The document does not allow printing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PswBox</name>
    <message>
        <source>%1 is protected. Please enter a Document Open Password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incorrect password. Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
