#!/usr/bin/python3
"""A StatusNotifier watcher and host on the session bus, as KDE Plasma and the docks of other
desktops keep one, for the tray tests.

  status_notifier_host.py watch     keeps the watcher until it is ended (prints "ready" once up)
  status_notifier_host.py watch SECONDS|never
                                    the same with a host that registers SECONDS after it was
                                    first asked for, or never
  status_notifier_host.py items     the registered items, one a line
  status_notifier_host.py tooltip   the first item's tooltip title
  status_notifier_host.py menu      the first item's menu: "label|enabled" a line, separators "-"
  status_notifier_host.py activate  activates the first item, as a click on it does
"""
import sys
import time

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

# Qt reads the watcher's properties through an interface built from this description.
INTROSPECTION = """<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    # host_after: seconds from the first question for a host until it registers; None: never.
    def __init__(self, bus, host_after=0.0):
        self.items = []
        self.host_after = host_after
        self.first_asked = None
        self.name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
        super().__init__(bus, WATCHER_PATH)
        bus.add_signal_receiver(self.owner_changed, signal_name="NameOwnerChanged",
                                dbus_interface="org.freedesktop.DBus")

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path on the caller's connection.
        if service.startswith("/"):
            service = sender + service
        if service not in self.items:
            self.items.append(service)
            self.StatusNotifierItemRegistered(service)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def host_registered(self):
        if self.host_after is None:
            return False
        if self.first_asked is None:
            self.first_asked = time.monotonic()
            if self.host_after > 0:
                from gi.repository import GLib
                GLib.timeout_add(int(self.host_after * 1000), self.host_arrives)
        return time.monotonic() - self.first_asked >= self.host_after

    def host_arrives(self):
        print("host registered", file=sys.stderr, flush=True)
        self.StatusNotifierHostRegistered()
        return False

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(self.host_registered()),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(dbus.INTROSPECTABLE_IFACE, out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    # An item whose connection or name goes away is gone from the tray.
    def owner_changed(self, name, old_owner, new_owner):
        if new_owner:
            return
        for item in list(self.items):
            if item == name or item.split("/", 1)[0] == name:
                self.items.remove(item)
                self.StatusNotifierItemUnregistered(item)


def watch(host_after):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    watcher = Watcher(dbus.SessionBus(), host_after)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del watcher


def registered_items(bus):
    watcher = bus.get_object(WATCHER, WATCHER_PATH)
    return [str(item) for item in watcher.Get(WATCHER, "RegisteredStatusNotifierItems",
                                              dbus_interface=dbus.PROPERTIES_IFACE)]


def first_item(bus):
    items = registered_items(bus)
    if not items:
        sys.exit("no item registered")
    service, _, path = items[0].partition("/")
    return service, "/" + (path or "StatusNotifierItem")


def menu_lines(layout, lines):
    for child in layout[2]:
        _, properties, _ = child
        if not properties.get("visible", True):
            continue
        if properties.get("type", "") == "separator":
            lines.append("-")
            continue
        lines.append("%s|%d" % (properties.get("label", ""), bool(properties.get("enabled", True))))


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "watch":
        late = sys.argv[2] if len(sys.argv) > 2 else "0"
        watch(None if late == "never" else float(late))
        return
    bus = dbus.SessionBus()
    if command == "items":
        for item in registered_items(bus):
            print(item)
        return
    service, path = first_item(bus)
    item = bus.get_object(service, path)
    if command == "tooltip":
        tooltip = item.Get(ITEM, "ToolTip", dbus_interface=dbus.PROPERTIES_IFACE)
        print(tooltip[2])
    elif command == "menu":
        menu_path = item.Get(ITEM, "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
        menu = bus.get_object(service, menu_path)
        menu.AboutToShow(0, dbus_interface=MENU)
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        # A host says when its menu has closed again.
        menu.Event(0, "closed", dbus.String("", variant_level=1), dbus.UInt32(0),
                   dbus_interface=MENU)
        lines = []
        menu_lines(layout, lines)
        print("\n".join(lines))
    elif command == "activate":
        item.Activate(0, 0, dbus_interface=ITEM)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
