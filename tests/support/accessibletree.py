#!/usr/bin/python3
"""What a screen reader gets of a running Qt program over AT-SPI, for the shell tests.

  accessibletree.py rows NAME        the rows of the tree view named NAME, one a line:
                                     FLAGS<TAB>X,Y,W,H<TAB>OBJECT<TAB>TEXT
      FLAGS: g group (expandable), e expanded, s selected, f focused; "-" for none.
      X,Y,W,H: the row's box on the screen; OBJECT: the row's accessible object, which a
      rebuild of the tree replaces.
  accessibletree.py text ROLE        the accessible name of every object of that role
                                     (e.g. "status bar"), one a line
  accessibletree.py ink IMAGE BOX... for each box X,Y,W,H of a binary PPM screenshot, how
                                     much of it differs from its commonest colour (the
                                     background): a weighted pixel count, 1 per fully
                                     contrasting pixel

The session bus is the one in DBUS_SESSION_BUS_ADDRESS; the accessibility bus is found
through it. Exits with 1 and a message on stderr while nothing of that name is there.
"""
import collections
import sys

ACCESSIBLE = 'org.a11y.atspi.Accessible'
COMPONENT = 'org.a11y.atspi.Component'
PROPERTIES = 'org.freedesktop.DBus.Properties'
REGISTRY = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
# Bits of AT-SPI's state set.
EXPANDABLE, EXPANDED, FOCUSED, SELECTED = 9, 10, 12, 23
SCREEN_COORDINATES = 0


def accessibility_bus():
    import dbus
    session = dbus.SessionBus()
    address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
    return dbus.bus.BusConnection(address)


def obj(bus, ref):
    return bus.get_object(ref[0], ref[1], introspect=False)


def name_of(o):
    return str(o.Get(ACCESSIBLE, 'Name', dbus_interface=PROPERTIES))


def children(o):
    return [(str(bus_name), str(path)) for bus_name, path in o.GetChildren(dbus_interface=ACCESSIBLE)]


def walk(bus, ref):
    """Every object below ref, depth first, as (ref, proxy)."""
    stack = [ref]
    while stack:
        ref = stack.pop()
        o = obj(bus, ref)
        yield ref, o
        stack.extend(reversed(children(o)))


def state_bits(o):
    low, high = o.GetState(dbus_interface=ACCESSIBLE)
    return int(low) | int(high) << 32


def rows(bus, tree_name):
    tree = next((o for ref, o in walk(bus, REGISTRY) if name_of(o) == tree_name
                 and o.GetRoleName(dbus_interface=ACCESSIBLE) == 'tree'), None)
    if tree is None:
        sys.exit(f'no tree named {tree_name}')
    for ref in children(tree):
        o = obj(bus, ref)
        if o.GetRoleName(dbus_interface=ACCESSIBLE) != 'tree item':
            continue  # the column header
        bits = state_bits(o)
        flags = ''.join(f for bit, f in ((EXPANDABLE, 'g'), (EXPANDED, 'e'), (SELECTED, 's'), (FOCUSED, 'f'))
                        if bits >> bit & 1)
        x, y, w, h = (int(v) for v in o.GetExtents(SCREEN_COORDINATES, dbus_interface=COMPONENT))
        print(f'{flags or "-"}\t{x},{y},{w},{h}\t{ref[0]}{ref[1]}\t{name_of(o)}')


def texts(bus, role):
    for ref, o in walk(bus, REGISTRY):
        if o.GetRoleName(dbus_interface=ACCESSIBLE) == role:
            print(name_of(o))


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum value
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b'P6' or fields[3] != b'255':
        sys.exit(f'{path}: not an 8-bit binary PPM')
    return int(fields[1]), int(fields[2]), data[at + 1:]


def ink(image, box):
    width, height, pixels = image
    x, y, w, h = box
    x, y = max(x, 0), max(y, 0)
    w, h = min(w, width - x), min(h, height - y)
    luma = []
    for row in range(y, y + h):
        line = pixels[(row * width + x) * 3:(row * width + x + w) * 3]
        luma.extend((299 * line[i] + 587 * line[i + 1] + 114 * line[i + 2]) // 1000 for i in range(0, len(line), 3))
    if not luma:
        return 0
    background = collections.Counter(luma).most_common(1)[0][0]
    return sum(abs(v - background) for v in luma) // 255


def main(argv):
    if len(argv) >= 3 and argv[1] == 'ink':
        image = read_ppm(argv[2])
        for box in argv[3:]:
            print(ink(image, tuple(int(v) for v in box.split(','))))
        return
    if len(argv) != 3 or argv[1] not in ('rows', 'text'):
        sys.exit(__doc__)
    try:
        bus = accessibility_bus()
        (rows if argv[1] == 'rows' else texts)(bus, argv[2])
    except Exception as error:  # the program not there yet, or a row gone in a rebuild
        sys.exit(f'{type(error).__name__}: {error}')


if __name__ == '__main__':
    main(sys.argv)
