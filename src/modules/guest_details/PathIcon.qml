import QtQuick

// One of the station's own icons, drawn in a single colour from a path on a 24-unit square.
Canvas {
    id: icon
    // crown, print, gear, warning, person, more
    property string name
    property color color: "black"
    property real size: 24

    readonly property var paths: ({
        crown: "M3 18 L4.6 7.5 L9.2 11.6 L12 4.5 L14.8 11.6 L19.4 7.5 L21 18 Z M3.5 19.6 H20.5 V21.6 H3.5 Z",
        print: "M7 2.5 H17 V8 H7 Z "
             + "M4.5 9 H19.5 A1.5 1.5 0 0 1 21 10.5 V17 H17.5 V13.5 H6.5 V17 H3 V10.5 A1.5 1.5 0 0 1 4.5 9 Z "
             + "M8 15 H16 V21.5 H8 Z M17.2 10.6 H19 V12 H17.2 Z",
        gear: "M19.80 9.47 L22.55 9.69 L22.55 14.31 L19.80 14.53 L19.31 15.72 L21.10 17.82 L17.82 21.10 "
            + "L15.72 19.31 L14.53 19.80 L14.31 22.55 L9.69 22.55 L9.47 19.80 L8.28 19.31 L6.18 21.10 "
            + "L2.90 17.82 L4.69 15.72 L4.20 14.53 L1.45 14.31 L1.45 9.69 L4.20 9.47 L4.69 8.28 L2.90 6.18 "
            + "L6.18 2.90 L8.28 4.69 L9.47 4.20 L9.69 1.45 L14.31 1.45 L14.53 4.20 L15.72 4.69 L17.82 2.90 "
            + "L21.10 6.18 L19.31 8.28 Z M15.4 12 A3.4 3.4 0 1 1 8.6 12 A3.4 3.4 0 1 1 15.4 12 Z",
        warning: "M12 1.8 L23.2 21.5 H0.8 Z M10.8 8 H13.2 L12.8 15.2 H11.2 Z "
               + "M13.3 18 A1.3 1.3 0 1 1 10.7 18 A1.3 1.3 0 1 1 13.3 18 Z",
        person: "M16.2 7.6 A4.2 4.2 0 1 1 7.8 7.6 A4.2 4.2 0 1 1 16.2 7.6 Z "
              + "M3.5 21.5 C3.5 16.2 7.2 13.6 12 13.6 C16.8 13.6 20.5 16.2 20.5 21.5 Z",
        more: "M7 12 A2.2 2.2 0 1 1 2.6 12 A2.2 2.2 0 1 1 7 12 Z M14.2 12 A2.2 2.2 0 1 1 9.8 12 "
            + "A2.2 2.2 0 1 1 14.2 12 Z M21.4 12 A2.2 2.2 0 1 1 17 12 A2.2 2.2 0 1 1 21.4 12 Z"
    })

    implicitWidth: size
    implicitHeight: size
    antialiasing: true

    onColorChanged: requestPaint()
    onNameChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        ctx.scale(width / 24, height / 24)
        ctx.fillStyle = icon.color
        ctx.fillRule = Qt.OddEvenFill
        ctx.path = icon.paths[icon.name] || ""
        ctx.fill()
    }
}
