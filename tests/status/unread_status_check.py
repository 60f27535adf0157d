#!/usr/bin/env python3
"""Fails when an engine or wrapper call in the application folders has its
status read by nobody.

The engine reports through the process-wide pair IsamSuccess / IsamErrorCode
and the wrapper through FilerOK (and LastFilerAddCode); the next call resets
them. So a caller reads them right after the call, or says why it need not.
A call counts as read when one of these holds:

  - its result is used (the call stands in a condition, an assignment, a
    return or an argument);
  - a status is named (IsamSuccess, IsamErrorCode, IsamErrorGroup, FilerOK,
    LastFilerAddCode, Ok(), or a status reader of the wrapper such as
    RetryAfterLockConflict) in the same
    statement or within the next few lines, before the next such call;
  - a comment with "status:" on its line or right above it says why nobody
    reads it.

Usage: unread_status_check.py [SOURCE_ROOT]. Prints every unread call as
file:line and exits 1 when there is any.
"""
import pathlib
import re
import sys

FOLDERS = ("app", "datasets", "filer", "tools")

# Calls that set the status. Pure questions (IsamRecordLength, IsamFailedCode,
# IsamAddFits, IsamHeldRecords ...) leave it alone and are not listed.
ENGINE_CALLS = (
    "IsamInit", "IsamExit", "IsamCreateFileBlock", "IsamOpenFileBlock", "IsamFlushFileBlock",
    "IsamSyncFileBlock", "IsamCloseFileBlock", "IsamLockFileBlock", "IsamUnlockFileBlock",
    "IsamOtherWorkstations", "IsamInUseMark", "IsamBeginBatch", "IsamDropHeldRecords",
    "IsamAddRecord", "IsamDeleteRecord", "IsamNextRecordSlot", "IsamAddKey", "IsamDeleteKey",
    "IsamFindKey", "SearchKeyPath", "NextKeyStep",
)
WRAPPER_CALLS = (
    "FilerOpenReadOnly", "FilerClose", "FilerAdd", "FilerBeginBatch", "FilerEndBatch", "FilerFind",
    "FilerFindWithoutQuestion",
)
# Wrapper calls that report every failure themselves and end the program:
# they return only on success, so there is nothing to read.
ENDS_ON_FAILURE = ("FilerOpen", "FilerSync")

STATUS = re.compile(r"\bIsamSuccess\b|\bIsamErrorCode\b|\bIsamErrorGroup\b|\bFilerOK\b|\bLastFilerAddCode\b|"
                    r"\bOk\(\)|\bTakeEngineStatus\b|\bKeepFirstAddFailure\b|\bRetryAfterLockConflict\b")
CALL = re.compile(r"\b(?:isam::)?(" + "|".join(ENGINE_CALLS + WRAPPER_CALLS) + r")\s*\(")
USED_BEFORE = re.compile(r"(?:[=!(,&|?:]|\breturn)\s*$")
DECLARATION = re.compile(r"^\s*(?:\[\[noreturn\]\]\s*)?(?:inline\s+)?[\w:<>*&]+\s+[*&]?$")
LOOK_AHEAD = 3  # lines after the statement's end


def comment_above(lines, number):
    """The comment lines right above line `number`."""
    text = []
    at = number - 1
    while at >= 0 and lines[at].strip().startswith("//"):
        text.append(lines[at])
        at -= 1
    return "\n".join(text)


def unread_calls(path: pathlib.Path):
    lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
    for number, line in enumerate(lines):
        code = line.split("//", 1)[0]
        for match in CALL.finditer(code):
            before = code[: match.start()]
            if DECLARATION.match(before):
                continue  # the wrapper's own definition or a declaration
            if USED_BEFORE.search(before):
                continue
            if "status:" in line or "status:" in comment_above(lines, number):
                continue
            end = number
            while end < len(lines) - 1 and not lines[end].split("//", 1)[0].rstrip().endswith((";", "{", "}")):
                end += 1
            # What follows the call up to a few lines after its statement,
            # cut at the next call: that one resets the status.
            rest = [code[match.end():]] + [l.split("//", 1)[0] for l in lines[number + 1 : end + 1 + LOOK_AHEAD]]
            window = "\n".join(rest)
            following = CALL.search(window)
            if following:
                window = window[: following.start()]
            if STATUS.search(window):
                continue
            yield number + 1, match.group(1)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    found = []
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for number, name in unread_calls(path):
                found.append(f"{path.relative_to(root)}:{number}: {name}: nobody reads its status")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} call(s) whose status nobody reads: read it, or say why not in a comment with 'status:'")
        return 1
    print("every engine and wrapper call has its status read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
