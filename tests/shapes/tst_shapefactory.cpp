// The shape factory: which figure class each type code names (codes whose
// class is still to come give null and so the pen), and what the factory does
// to a figure it made (flags the code implies, stored code, a copy of the
// parameters), shown with a small test figure.
#include "shapes/TQShapeGeneric.h"

#include "shapes/TQShapeFactory.h"

#include <QtTest>

#include <memory>

namespace {

// A figure whose own constructor claims other flags and another type code.
class OtherFigure : public TQShapeGeneric
{
public:
    // None of the codes these tests ask createShapeWith for is 2402, so a figure that ends up with
    // the requested type must have had it set by the factory after construction.
    OtherFigure()
        : TQShapeGeneric(2402, true, false, false, true)
    {
    }
};

// Matches the function pointer that createShapeWith expects. The new figure belongs to whoever
// receives it; the tests put it in a unique_ptr at once.
TQShapeGeneric *makeOtherFigure()
{
    return new OtherFigure;
}

// The figure classes built so far.
const QStringList kBuiltClasses = {
    "TQShapeAnalyticals", "TQShapeAngle", "TQShapeArrow", "TQShapeAxisLine", "TQShapeBigParantheses",
    "TQShapeBrackets", "TQShapeCircle", "TQShapeCoordinates", "TQShapeCurve", "TQShapeCuttingBox", "TQShapeEllipse",
    "TQShapeFillArrow", "TQShapeFloatingImage", "TQShapeFourEdged", "TQShapeLine", "TQShapeParalleogram",
    "TQShapePartialCircle", "TQShapePoint", "TQShapePolygon", "TQShapeRectangle", "TQShapeRhombus",
    "TQShapeRightCoordinate", "TQShapeSquare", "TQShapeTabular", "TQShapeTrapezoid", "TQShapeTrapezoidIsosceles",
    "TQShapeTrapezoidRight", "TQShapeTriangle", "TQShapeTriangleEqualLateral", "TQShapeTriangleFixedAngle",
    "TQShapeTriangleIsosceles", "TQShapeTriangleIsoscelesRight", "TQShapeTriangleRight",
    "TQShapeCuboid", "TQShapeCube", "TQShapeGlobe", "TQShapeCylinder", "TQShapeCone", "TQShapeTrianglePyramid",
    "TQShapePrismTriangle", "TQShapeSquareParamid",
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so the column
// names there and the QFETCH names must agree.
class TestShapeFactory : public QObject
{
    Q_OBJECT

private slots:
    void classOfCode_data();
    void classOfCode();
    void madeFigure_data();
    void madeFigure();
    void parametersAreCopied();
};

// The rows pair codes with class names, an empty name standing for the pen. Several sit on both
// sides of a limit: 102 and 103, 1016 and 1017, 2518 and 2519, 2999 and 3000, 4062 and 4063. A
// range moved by one therefore fails here.
void TestShapeFactory::classOfCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("className");

    QTest::newRow("100") << 100 << "TQShapeCuttingBox";
    QTest::newRow("101") << 101 << "TQShapeCuttingBox";
    QTest::newRow("102") << 102 << "TQShapeFloatingImage";
    QTest::newRow("1000") << 1000 << "TQShapeArrow";
    QTest::newRow("1004") << 1004 << "TQShapeArrow";
    QTest::newRow("1006") << 1006 << "TQShapeBigParantheses";
    QTest::newRow("1009") << 1009 << "TQShapeCurve";
    QTest::newRow("1016") << 1016 << "TQShapeFillArrow";
    QTest::newRow("2001") << 2001 << "TQShapeAxisLine";
    QTest::newRow("2005") << 2005 << "TQShapeCoordinates";
    QTest::newRow("2009") << 2009 << "TQShapeRightCoordinate";
    QTest::newRow("2100") << 2100 << "TQShapeFloatingImage";
    QTest::newRow("2101") << 2101 << "TQShapeTabular";
    QTest::newRow("2200") << 2200 << "TQShapePoint";
    QTest::newRow("2204") << 2204 << "TQShapeLine";
    QTest::newRow("2205") << 2205 << "TQShapeAngle";
    QTest::newRow("2305") << 2305 << "TQShapeTriangleFixedAngle";
    QTest::newRow("2310") << 2310 << "TQShapeParalleogram";
    QTest::newRow("2314") << 2314 << "TQShapePolygon";
    QTest::newRow("2316") << 2316 << "TQShapePartialCircle";
    QTest::newRow("2400") << 2400 << "TQShapeCuboid";
    QTest::newRow("2401") << 2401 << "TQShapeCube";
    QTest::newRow("2402") << 2402 << "TQShapeGlobe";
    QTest::newRow("2403") << 2403 << "TQShapeCylinder";
    QTest::newRow("2404") << 2404 << "TQShapeCone";
    QTest::newRow("2405") << 2405 << "TQShapeTrianglePyramid";
    QTest::newRow("2406") << 2406 << "TQShapePrismTriangle";
    QTest::newRow("2407") << 2407 << "TQShapeSquareParamid";
    QTest::newRow("2500") << 2500 << "TQShapeAnalyticals";
    QTest::newRow("2518") << 2518 << "TQShapeAnalyticals";
    QTest::newRow("3000") << 3000 << "TQShapeFloatingImage";
    QTest::newRow("4062") << 4062 << "TQShapeFloatingImage";
    // The pen.
    QTest::newRow("2999") << 2999 << "";
    QTest::newRow("4063") << 4063 << "";
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("1017") << 1017 << "";
    QTest::newRow("1999") << 1999 << "";
    QTest::newRow("2519") << 2519 << "";
    QTest::newRow("103") << 103 << "";
    QTest::newRow("0") << 0 << "";
}

void TestShapeFactory::classOfCode()
{
    QFETCH(int, code);
    QFETCH(QString, className);

    // Qt treats null and empty strings as equal, so this does not tell a null class name from an
    // empty one.
    QCOMPARE(QString::fromLatin1(shapeClassForCode(code)), className);
    // A code whose class is built gives that class, with the code; the
    // others give the pen for now.
    std::unique_ptr<TQShapeAbstract> shape(createShape(code, TQShapeParams()));
    // The empty name is not in kBuiltClasses, so the pen rows expect null. A class name added to
    // the rows must also be in that list, or a figure that is created fails here.
    QCOMPARE(bool(shape), kBuiltClasses.contains(className));
    if (shape) {
        QCOMPARE(shape->type, code);
        // The mangled name ends with the class's own (no namespace).
        const TQShapeAbstract *made = shape.get();
        // Dereferencing matters: typeid of the object gives its runtime class, while typeid of the
        // pointer would give the pointer's type. With GCC or Clang, code 2204 gives
        // "11TQShapeLine", which ends with the expected name.
        QVERIFY2(QByteArray(typeid(*made).name()).endsWith(className.toLatin1()), typeid(*made).name());
    }
}

void TestShapeFactory::madeFigure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("copyable");
    QTest::addColumn<bool>("resizable");

    QTest::newRow("cutting box 100 is copyable") << 100 << true << false;
    QTest::newRow("cutting box 101 is copyable") << 101 << true << false;
    QTest::newRow("floating image 102 is resizable") << 102 << false << true;
    // Asked for as 2404 while the constructor passes 2402; madeFigure expects 2404.
    QTest::newRow("cone keeps its code, not its class's") << 2404 << false << false;
    QTest::newRow("function graph") << 2501 << false << false;
}

void TestShapeFactory::madeFigure()
{
    QFETCH(int, code);
    QFETCH(bool, copyable);
    QFETCH(bool, resizable);

    // The maker is handed in, so the code does not choose the class here: even 100 gives an
    // OtherFigure, and the rows differ only in what the factory does with the code.
    std::unique_ptr<TQShapeAbstract> made(createShapeWith(&makeOtherFigure, code, TQShapeParams()));

    // A borrowed view; made still owns the figure. On a wrong class the cast gives null and
    // QVERIFY leaves the test before the pointer is used.
    auto *shape = dynamic_cast<OtherFigure *>(made.get());
    QVERIFY(shape);
    QCOMPARE(shape->type, code);
    QCOMPARE(shape->copyable, copyable);
    QCOMPARE(shape->resizable, resizable);
    // Has no column because it must hold for each code in the table.
    QVERIFY(shape->rotatable);
    // Without a maker there is no figure, and the factory must return null.
    QVERIFY(!createShapeWith(nullptr, code, TQShapeParams()));
}

void TestShapeFactory::parametersAreCopied()
{
    // The integers all differ, so two fields swapped in the copy, such as rows 4 and columns 5,
    // would show.
    TQShapeParams params(17, 6, QRect(1, 2, 30, 40), "qrc:/picture.png", 3001, 4, 5, 1.5707964f, 1.0471976f);

    std::unique_ptr<TQShapeAbstract> shape(createShapeWith(&makeOtherFigure, 2305, params));
    // Changed only after the figure exists: if it merely referred to these parameters, it would
    // now show "changed" and 99 rows.
    params.imageUrl = "changed";
    params.rows = 99;

    QCOMPARE(shape->params.id, 17);
    QCOMPARE(shape->params.edgeCount, 6);
    QCOMPARE(shape->params.rect, QRect(1, 2, 30, 40));
    QCOMPARE(shape->params.imageUrl, std::string("qrc:/picture.png"));
    QCOMPARE(shape->params.toStudentCode, 3001);
    QCOMPARE(shape->params.rows, 4);
    QCOMPARE(shape->params.columns, 5);
    // QCOMPARE compares floats approximately, so a tiny rounding difference passes.
    QCOMPARE(shape->params.angleA, 1.5707964f);
    QCOMPARE(shape->params.angleB, 1.0471976f);
    // Proves that the caller's own object did change, without which the imageUrl check above would
    // show nothing.
    QCOMPARE(params.imageUrl, std::string("changed"));
}

// Runs with a QCoreApplication only, so figures made here must not need a GUI application.
QTEST_GUILESS_MAIN(TestShapeFactory)
#include "tst_shapefactory.moc"
