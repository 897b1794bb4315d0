"""Reads a Windows shortcut (.lnk) as the shell link format lays it out
([MS-SHLLINK]): the header, the target's item list (skipped), the link
information with the target's local path, and the strings (description,
relative path, working folder, arguments, icon location).

    link = read_shell_link(open("Salvadoc.lnk", "rb").read())
    link.target, link.working_dir, link.arguments, link.icon_location

A file that does not follow the layout raises ShellLinkError.
"""
import struct
import uuid

HEADER_SIZE = 0x4C
LINK_CLSID = uuid.UUID("00021401-0000-0000-c000-000000000046")

# LinkFlags
HAS_LINK_TARGET_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80

# LinkInfoFlags
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01


class ShellLinkError(ValueError):
    pass


class ShellLink:
    """What a shortcut holds; a string it does not carry is None."""

    def __init__(self):
        self.flags = 0
        self.show_command = None
        self.icon_index = None
        self.target = None          # the local path of the link information
        self.name = None            # the description
        self.relative_path = None
        self.working_dir = None
        self.arguments = None
        self.icon_location = None


def _u16(data, offset):
    if offset + 2 > len(data):
        raise ShellLinkError("cut short at %d" % offset)
    return struct.unpack_from("<H", data, offset)[0]


def _u32(data, offset):
    if offset + 4 > len(data):
        raise ShellLinkError("cut short at %d" % offset)
    return struct.unpack_from("<I", data, offset)[0]


def _c_string(data, offset, wide):
    """A NUL-terminated string at offset: UTF-16LE when wide, else ANSI."""
    if wide:
        end = offset
        while True:
            if end + 2 > len(data):
                raise ShellLinkError("unterminated string at %d" % offset)
            if data[end:end + 2] == b"\0\0":
                return data[offset:end].decode("utf-16-le")
            end += 2
    end = data.find(b"\0", offset)
    if end < 0:
        raise ShellLinkError("unterminated string at %d" % offset)
    return data[offset:end].decode("cp1252")


def _link_info_path(info):
    """The target's path from a LinkInfo structure (the Unicode one when
    present), or None when it carries no local path."""
    header_size = _u32(info, 4)
    flags = _u32(info, 8)
    if not flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        return None
    base = _c_string(info, _u32(info, 16), False)
    suffix = _c_string(info, _u32(info, 24), False)
    if header_size >= 0x24:
        base_unicode = _u32(info, 28)
        suffix_unicode = _u32(info, 32)
        if base_unicode:
            base = _c_string(info, base_unicode, True)
        if suffix_unicode:
            suffix = _c_string(info, suffix_unicode, True)
    return base + suffix


def read_shell_link(data):
    if len(data) < HEADER_SIZE or _u32(data, 0) != HEADER_SIZE:
        raise ShellLinkError("not a shell link: header size")
    if uuid.UUID(bytes_le=bytes(data[4:20])) != LINK_CLSID:
        raise ShellLinkError("not a shell link: class id")
    link = ShellLink()
    link.flags = _u32(data, 0x14)
    link.icon_index = struct.unpack_from("<i", data, 0x38)[0]
    link.show_command = _u32(data, 0x3C)
    offset = HEADER_SIZE

    if link.flags & HAS_LINK_TARGET_ID_LIST:
        offset += 2 + _u16(data, offset)
    if link.flags & HAS_LINK_INFO:
        size = _u32(data, offset)
        if size < 0x1C or offset + size > len(data):
            raise ShellLinkError("link information of %d bytes at %d" % (size, offset))
        link.target = _link_info_path(data[offset:offset + size])
        offset += size

    wide = bool(link.flags & IS_UNICODE)
    for flag, field in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                        (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, "arguments"),
                        (HAS_ICON_LOCATION, "icon_location")):
        if not link.flags & flag:
            continue
        count = _u16(data, offset)
        offset += 2
        size = count * 2 if wide else count
        if offset + size > len(data):
            raise ShellLinkError("%s cut short at %d" % (field, offset))
        text = data[offset:offset + size].decode("utf-16-le" if wide else "cp1252")
        # The layout counts no terminating NUL, but some writers (Wine's
        # shell) count and write one.
        setattr(link, field, text.split("\0", 1)[0])
        offset += size
    return link
