// Modelo de relatório (leitura e gravação do arquivo), expressões e preparação
// das páginas. O desenho está em RelatorioDesenho.cpp.
#include "platform/RelatorioBandas.h"

#include "platform/CodigoBarras.h"
#include "platform/Currency.h"
#include "platform/PastaPrograma.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <algorithm>
#include <cmath>

// Marca do total de páginas no texto preparado (trocada no desenho).
extern const QChar MarcaTotalPaginas;
// The extern declaration above gives this constant external linkage; a const at namespace scope
// would otherwise be local to this source file. The character is in Unicode's private use area, so
// ordinary report text is unlikely to contain it.
const QChar MarcaTotalPaginas(0xF8FF);

// Medida de textos (em RelatorioDesenho.cpp).
QFont FonteQt(const TFonteRelatorio& f);
// The result is in millimetres, the unit of the model, so Monta can compare it directly with an
// object's Altura.
double AlturaTextoMm(const TObjetoRelatorio& o, const QString& texto);

namespace {

// ParaTexto writes this value and DeTexto refuses a model that carries another one, so changing it
// makes the models already saved unreadable.
const QString kFormato = QStringLiteral("balvex-relatorio");

struct TNomeBanda {
    TTipoBanda Tipo;
    const char* Nome;
};
// Used in both directions: DeTexto goes from name to type and NomeTipoBanda from type to name.
// Each row carries its own type, so the row order is free, but the names are stored in the model
// files and must not change.
const TNomeBanda kBandas[] = {
    {TTipoBanda::CabecalhoPagina, "cabecalho_pagina"}, {TTipoBanda::Titulo, "titulo"},
    {TTipoBanda::CabecalhoColunas, "cabecalho_colunas"}, {TTipoBanda::CabecalhoGrupo, "cabecalho_grupo"},
    {TTipoBanda::Dados, "dados"}, {TTipoBanda::RodapeGrupo, "rodape_grupo"},
    {TTipoBanda::Sumario, "sumario"}, {TTipoBanda::RodapePagina, "rodape_pagina"},
};

struct TNomeObjeto {
    TTipoObjeto Tipo;
    const char* Nome;
};
const TNomeObjeto kObjetos[] = {
    {TTipoObjeto::Texto, "texto"}, {TTipoObjeto::Linha, "linha"}, {TTipoObjeto::Retangulo, "retangulo"},
    {TTipoObjeto::Forma, "forma"}, {TTipoObjeto::Imagem, "imagem"},
    {TTipoObjeto::CodigoBarras, "codigo_barras"}, {TTipoObjeto::QRCode, "qrcode"},
};

// In these four lists the position of a name is the numeric value of its enum: reading casts the
// index that was found, and writing indexes the list with int(value). Inserting or reordering
// names without the same change in the enum would give saved models another meaning.
const char* const kFormas[] = {"retangulo", "retangulo_arredondado", "elipse", "triangulo", "losango"};
const char* const kAlinhamentos[] = {"esquerda", "centro", "direita", "justificado"};
const char* const kVerticais[] = {"topo", "meio", "base"};
const char* const kAjustes[] = {"esticar", "proporcional", "centro"};

// Linear search with an exact, case-sensitive comparison; the template takes the list size from
// the array itself. For example, "direita" in kAlinhamentos gives 2. An unknown name throws, so
// callers test that the key exists before they call.
template <size_t N>
int IndicePorNome(const char* const (&nomes)[N], const QString& nome, const QString& oque, const QString& origem)
{
    for (size_t i = 0; i < N; ++i)
        if (nome == QLatin1String(nomes[i])) return int(i);
    throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): %2 desconhecido: \"%3\"").arg(origem, oque, nome));
}

// Tells three cases apart: a missing or null key gives the default, an empty text gives an invalid
// QColor, meaning no colour, and other text has to be a colour QColor understands. A JSON value
// that is not a string reads as empty text, so it also means no colour.
QColor LeCor(const QJsonValue& v, const QColor& padrao, const QString& origem)
{
    if (v.isUndefined() || v.isNull()) return padrao;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return QColor();
    QColor c(t);
    if (!c.isValid()) throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): cor \"%2\"").arg(origem, t));
    return c;
}

// Gives "#RRGGBB" without the alpha channel. An invalid colour becomes empty text, which LeCor
// turns back into an invalid colour, so "no colour" survives saving and loading.
QString TextoCor(const QColor& c)
{
    return c.isValid() ? c.name(QColor::HexRgb).toUpper() : QString();
}

// The values that TFonteRelatorio starts with serve as the defaults, both for a missing font
// object and for a missing name or size inside it.
TFonteRelatorio LeFonte(const QJsonObject& o)
{
    TFonteRelatorio f;
    if (o.isEmpty()) return f;
    f.Nome = o.value(QStringLiteral("nome")).toString(f.Nome);
    f.Tamanho = o.value(QStringLiteral("tamanho")).toDouble(f.Tamanho);
    f.Negrito = o.value(QStringLiteral("negrito")).toBool(false);
    f.Italico = o.value(QStringLiteral("italico")).toBool(false);
    f.Sublinhado = o.value(QStringLiteral("sublinhado")).toBool(false);
    return f;
}

// The style flags are written only when true, because LeFonte reads an absent flag as false.
QJsonObject GravaFonte(const TFonteRelatorio& f)
{
    QJsonObject o{{"nome", f.Nome}, {"tamanho", f.Tamanho}};
    if (f.Negrito) o.insert(QStringLiteral("negrito"), true);
    if (f.Italico) o.insert(QStringLiteral("italico"), true);
    if (f.Sublinhado) o.insert(QStringLiteral("sublinhado"), true);
    return o;
}

// Reads the same keys for every object type and leaves it to the users of the object to ignore
// what does not apply. Missing keys fall back to defaults, but an unknown type, colour, option
// name or symbology throws ERelatorio and so stops the loading of the whole model.
TObjetoRelatorio LeObjeto(const QJsonObject& j, const QString& origem)
{
    TObjetoRelatorio o;
    const QString tipo = j.value(QStringLiteral("tipo")).toString();
    bool achou = false;
    for (const TNomeObjeto& n : kObjetos)
        if (tipo == QLatin1String(n.Nome)) { o.Tipo = n.Tipo; achou = true; }
    if (!achou) throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): objeto de tipo \"%2\"").arg(origem, tipo));
    o.Nome = j.value(QStringLiteral("nome")).toString();
    o.X = j.value(QStringLiteral("x")).toDouble();
    o.Y = j.value(QStringLiteral("y")).toDouble();
    o.Largura = j.value(QStringLiteral("largura")).toDouble();
    o.Altura = j.value(QStringLiteral("altura")).toDouble();
    o.Visivel = j.value(QStringLiteral("visivel")).toBool(true);
    o.Texto = j.value(QStringLiteral("texto")).toString();
    o.Fonte = LeFonte(j.value(QStringLiteral("fonte")).toObject());
    o.Cor = LeCor(j.value(QStringLiteral("cor")), Qt::black, origem);
    o.Fundo = LeCor(j.value(QStringLiteral("fundo")), QColor(), origem);
    o.Espessura = j.value(QStringLiteral("espessura")).toDouble(o.Espessura);
    const QJsonObject borda = j.value(QStringLiteral("borda")).toObject();
    // Without a border object the border fields keep their initial values. With one, a missing
    // "lados" means "ETDB", and the letters are upper-cased so that the file may use either case.
    if (!borda.isEmpty()) {
        o.CorBorda = LeCor(borda.value(QStringLiteral("cor")), Qt::black, origem);
        o.EspessuraBorda = borda.value(QStringLiteral("espessura")).toDouble(0.2);
        o.Bordas = borda.value(QStringLiteral("lados")).toString(QStringLiteral("ETDB")).toUpper();
    }
    // The key is tested first because IndicePorNome would throw on the empty text of a missing
    // one; when absent, the field keeps its initial value. The same holds for "vertical", "forma"
    // and "ajuste".
    if (j.contains(QStringLiteral("alinhamento")))
        o.Alinhamento = TAlinhamento(IndicePorNome(kAlinhamentos, j.value(QStringLiteral("alinhamento")).toString(),
                                                   QStringLiteral("alinhamento"), origem));
    if (j.contains(QStringLiteral("vertical")))
        o.Vertical = TAlinhamentoVertical(IndicePorNome(kVerticais, j.value(QStringLiteral("vertical")).toString(),
                                                        QStringLiteral("alinhamento vertical"), origem));
    o.Quebra = j.value(QStringLiteral("quebra")).toBool(false);
    o.Estica = j.value(QStringLiteral("estica")).toBool(false);
    // Brings the angle into 0..359. The remainder of a negative number is negative in C++, hence
    // the added turn: -90 gives -90 + 360 = 270, and 450 gives 90 + 360 = 450, whose remainder is
    // 90.
    o.Rotacao = ((j.value(QStringLiteral("rotacao")).toInt(0) % 360) + 360) % 360;
    if (j.contains(QStringLiteral("forma")))
        o.Forma = TFormaObjeto(IndicePorNome(kFormas, j.value(QStringLiteral("forma")).toString(), QStringLiteral("forma"), origem));
    o.Arquivo = j.value(QStringLiteral("arquivo")).toString();
    o.Dados = QByteArray::fromBase64(j.value(QStringLiteral("dados")).toString().toLatin1());
    if (j.contains(QStringLiteral("ajuste")))
        o.Ajuste = TAjusteImagem(IndicePorNome(kAjustes, j.value(QStringLiteral("ajuste")).toString(), QStringLiteral("ajuste"), origem));
    // The symbology is checked at load time, and only for barcodes. The name found in the file is
    // then replaced by the one NomeTipoCodigoBarras gives for that type, so saving writes that
    // form.
    if (o.Tipo == TTipoObjeto::CodigoBarras) {
        o.Simbologia = j.value(QStringLiteral("simbologia")).toString(o.Simbologia);
        TTipoCodigoBarras t;
        if (!TipoCodigoBarrasPorNome(o.Simbologia, t))
            throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): simbologia \"%2\"").arg(origem, o.Simbologia));
        o.Simbologia = NomeTipoCodigoBarras(t);
    }
    o.Digito = j.value(QStringLiteral("digito")).toBool(true);
    o.Modulo = j.value(QStringLiteral("modulo")).toDouble(UnidadeRelatorioMm);
    o.Zoom = j.value(QStringLiteral("zoom")).toDouble(1);
    o.MostraTexto = j.value(QStringLiteral("mostra_texto")).toBool(false);
    // Only a line may keep a negative width or height; for the other types a negative size becomes
    // 0.
    if (o.Largura < 0 && o.Tipo != TTipoObjeto::Linha) o.Largura = 0;
    if (o.Altura < 0 && o.Tipo != TTipoObjeto::Linha) o.Altura = 0;
    return o;
}

// Writes the common keys and then those that matter to the object's type, so a value set in a
// field the type does not use is not saved. Most flags and texts are left out when they equal what
// LeObjeto assumes for a missing key; the two defaults must therefore change together.
QJsonObject GravaObjeto(const TObjetoRelatorio& o)
{
    QJsonObject j;
    for (const TNomeObjeto& n : kObjetos)
        if (n.Tipo == o.Tipo) j.insert(QStringLiteral("tipo"), QLatin1String(n.Nome));
    if (!o.Nome.isEmpty()) j.insert(QStringLiteral("nome"), o.Nome);
    j.insert(QStringLiteral("x"), o.X);
    j.insert(QStringLiteral("y"), o.Y);
    j.insert(QStringLiteral("largura"), o.Largura);
    j.insert(QStringLiteral("altura"), o.Altura);
    if (!o.Visivel) j.insert(QStringLiteral("visivel"), false);
    if (o.Estica) j.insert(QStringLiteral("estica"), true);
    if (!o.Texto.isEmpty()) j.insert(QStringLiteral("texto"), o.Texto);
    switch (o.Tipo) {
    case TTipoObjeto::Texto:
        j.insert(QStringLiteral("fonte"), GravaFonte(o.Fonte));
        j.insert(QStringLiteral("alinhamento"), QLatin1String(kAlinhamentos[int(o.Alinhamento)]));
        j.insert(QStringLiteral("vertical"), QLatin1String(kVerticais[int(o.Vertical)]));
        if (o.Quebra) j.insert(QStringLiteral("quebra"), true);
        if (o.Rotacao) j.insert(QStringLiteral("rotacao"), o.Rotacao);
        break;
    case TTipoObjeto::Forma:
        j.insert(QStringLiteral("forma"), QLatin1String(kFormas[int(o.Forma)]));
        // A shape has a stroke thickness too, so it goes on into the line and rectangle case.
        [[fallthrough]];
    case TTipoObjeto::Linha:
    case TTipoObjeto::Retangulo:
        j.insert(QStringLiteral("espessura"), o.Espessura);
        break;
    case TTipoObjeto::Imagem:
        if (!o.Arquivo.isEmpty()) j.insert(QStringLiteral("arquivo"), o.Arquivo);
        if (!o.Dados.isEmpty()) j.insert(QStringLiteral("dados"), QString::fromLatin1(o.Dados.toBase64()));
        j.insert(QStringLiteral("ajuste"), QLatin1String(kAjustes[int(o.Ajuste)]));
        break;
    case TTipoObjeto::CodigoBarras:
        j.insert(QStringLiteral("simbologia"), o.Simbologia);
        j.insert(QStringLiteral("digito"), o.Digito);
        j.insert(QStringLiteral("modulo"), o.Modulo);
        j.insert(QStringLiteral("zoom"), o.Zoom);
        if (o.MostraTexto) {
            j.insert(QStringLiteral("mostra_texto"), true);
            j.insert(QStringLiteral("fonte"), GravaFonte(o.Fonte));
        }
        break;
    case TTipoObjeto::QRCode:
        break;
    }
    // Black is what LeObjeto assumes when the key is missing, so it is not written. An invalid
    // colour differs from black and is written as empty text, which keeps it from coming back as
    // black.
    if (o.Tipo != TTipoObjeto::Imagem && o.Tipo != TTipoObjeto::QRCode && o.Tipo != TTipoObjeto::CodigoBarras &&
        o.Cor != QColor(Qt::black))
        j.insert(QStringLiteral("cor"), TextoCor(o.Cor));
    if (o.Fundo.isValid()) j.insert(QStringLiteral("fundo"), TextoCor(o.Fundo));
    if (!o.Bordas.isEmpty())
        j.insert(QStringLiteral("borda"), QJsonObject{{"cor", TextoCor(o.CorBorda)},
                                                      {"espessura", o.EspessuraBorda},
                                                      {"lados", o.Bordas}});
    return j;
}

} // namespace

QString NomeTipoBanda(TTipoBanda tipo)
{
    for (const TNomeBanda& n : kBandas)
        if (n.Tipo == tipo) return QLatin1String(n.Nome);
    return {};
}

QString NomeTipoObjeto(TTipoObjeto tipo)
{
    for (const TNomeObjeto& n : kObjetos)
        if (n.Tipo == tipo) return QLatin1String(n.Nome);
    return {};
}

// The path is used as given, without resolving it against the program folder. It is also passed on
// as the origin, so that errors in the content name the file.
TModeloRelatorio TModeloRelatorio::CarregaArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.exists())
        throw ERelatorio(QStringLiteral("Arquivo de relatório não encontrado: %1").arg(caminho));
    if (!f.open(QIODevice::ReadOnly))
        throw ERelatorio(QStringLiteral("Não foi possível ler o arquivo de relatório: %1 (%2)").arg(caminho, f.errorString()));
    return DeTexto(f.readAll(), caminho);
}

// Returns a complete model or throws ERelatorio; a partly read one never reaches the caller. The
// JSON syntax, the format mark, the band and object types and the page size are strict, while
// other missing keys take defaults: a page with no measurements is 210 x 297 mm with margins of 10
// mm.
TModeloRelatorio TModeloRelatorio::DeTexto(const QByteArray& texto, const QString& origem)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): %2").arg(origem, erro.errorString()));
    const QJsonObject raiz = doc.object();
    if (raiz.value(QStringLiteral("formato")).toString() != kFormato)
        throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): formato desconhecido").arg(origem));

    TModeloRelatorio m;
    m.Titulo = raiz.value(QStringLiteral("titulo")).toString();
    for (const QJsonValue& vp : raiz.value(QStringLiteral("paginas")).toArray()) {
        const QJsonObject jp = vp.toObject();
        TPaginaModelo p;
        p.Nome = jp.value(QStringLiteral("nome")).toString();
        p.Largura = jp.value(QStringLiteral("largura")).toDouble(210);
        p.Altura = jp.value(QStringLiteral("altura")).toDouble(297);
        const QJsonObject mg = jp.value(QStringLiteral("margens")).toObject();
        p.MargemEsquerda = mg.value(QStringLiteral("esquerda")).toDouble(10);
        p.MargemDireita = mg.value(QStringLiteral("direita")).toDouble(10);
        p.MargemTopo = mg.value(QStringLiteral("topo")).toDouble(10);
        p.MargemBase = mg.value(QStringLiteral("base")).toDouble(10);
        if (p.Largura <= 0 || p.Altura <= 0)
            throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): tamanho da página").arg(origem));
        for (const QJsonValue& vb : jp.value(QStringLiteral("bandas")).toArray()) {
            const QJsonObject jb = vb.toObject();
            TBandaRelatorio b;
            const QString tipo = jb.value(QStringLiteral("tipo")).toString();
            bool achou = false;
            for (const TNomeBanda& n : kBandas)
                if (tipo == QLatin1String(n.Nome)) { b.Tipo = n.Tipo; achou = true; }
            if (!achou)
                throw ERelatorio(QStringLiteral("Modelo de relatório inválido (%1): banda de tipo \"%2\"").arg(origem, tipo));
            b.Nome = jb.value(QStringLiteral("nome")).toString();
            // A missing height means 5 mm and a negative one becomes 0, so that a loaded band
            // cannot move the print position upwards.
            b.Altura = std::max(0.0, jb.value(QStringLiteral("altura")).toDouble(5));
            b.DataSet = jb.value(QStringLiteral("dataset")).toString();
            b.Condicao = jb.value(QStringLiteral("condicao")).toString();
            b.NovaPagina = jb.value(QStringLiteral("nova_pagina")).toBool(false);
            b.Estica = jb.value(QStringLiteral("estica")).toBool(false);
            b.SeHouver = jb.value(QStringLiteral("se_houver")).toString();
            // Kept within 1..50. With 1, MontaDados prints one record below the other; from 2 on
            // it takes the side-by-side path, which divides by this number.
            b.Colunas = std::clamp(jb.value(QStringLiteral("colunas")).toInt(1), 1, 50);
            b.LarguraColuna = std::max(0.0, jb.value(QStringLiteral("largura_coluna")).toDouble(0));
            for (const QJsonValue& vo : jb.value(QStringLiteral("objetos")).toArray())
                b.Objetos.push_back(LeObjeto(vo.toObject(), origem));
            p.Bandas.push_back(std::move(b));
        }
        m.Paginas.push_back(std::move(p));
    }
    return m;
}

// The counterpart of DeTexto. Measurements, margins and types are always written; the optional
// keys of a band appear only when they differ from what DeTexto assumes. QJsonObject keeps its
// keys sorted, so the order of the insert calls has no effect on the text.
QByteArray TModeloRelatorio::ParaTexto() const
{
    QJsonArray paginas;
    for (const TPaginaModelo& p : Paginas) {
        QJsonArray bandas;
        for (const TBandaRelatorio& b : p.Bandas) {
            QJsonObject jb{{"tipo", NomeTipoBanda(b.Tipo)}, {"altura", b.Altura}};
            if (!b.Nome.isEmpty()) jb.insert(QStringLiteral("nome"), b.Nome);
            if (!b.DataSet.isEmpty()) jb.insert(QStringLiteral("dataset"), b.DataSet);
            if (!b.Condicao.isEmpty()) jb.insert(QStringLiteral("condicao"), b.Condicao);
            if (b.NovaPagina) jb.insert(QStringLiteral("nova_pagina"), true);
            if (b.Estica) jb.insert(QStringLiteral("estica"), true);
            if (!b.SeHouver.isEmpty()) jb.insert(QStringLiteral("se_houver"), b.SeHouver);
            if (b.Colunas > 1) jb.insert(QStringLiteral("colunas"), b.Colunas);
            if (b.LarguraColuna > 0) jb.insert(QStringLiteral("largura_coluna"), b.LarguraColuna);
            QJsonArray objetos;
            for (const TObjetoRelatorio& o : b.Objetos) objetos.append(GravaObjeto(o));
            jb.insert(QStringLiteral("objetos"), objetos);
            bandas.append(jb);
        }
        QJsonObject jp{{"largura", p.Largura},
                       {"altura", p.Altura},
                       {"margens", QJsonObject{{"esquerda", p.MargemEsquerda},
                                               {"direita", p.MargemDireita},
                                               {"topo", p.MargemTopo},
                                               {"base", p.MargemBase}}},
                       {"bandas", bandas}};
        if (!p.Nome.isEmpty()) jp.insert(QStringLiteral("nome"), p.Nome);
        paginas.append(jp);
    }
    QJsonObject raiz{{"formato", kFormato}, {"versao", 1}, {"paginas", paginas}};
    if (!Titulo.isEmpty()) raiz.insert(QStringLiteral("titulo"), Titulo);
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

void TModeloRelatorio::GravaArquivo(const QString& caminho) const
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ParaTexto()) < 0)
        throw ERelatorio(QStringLiteral("Não foi possível gravar o arquivo de relatório: %1").arg(caminho));
}

// ---------------------------------------------------------------------------
// Valores

namespace {


// Gives no value for null and for types that are neither numbers nor text. The two callers use
// that differently: SOMA skips the record, and FormataValorRelatorio prints the value as plain
// text.
std::optional<Currency> ParaCurrency(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Currency(static_cast<long long>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::DeDouble(v.toDouble());
    case QMetaType::QString: {
        QString t = v.toString().trimmed();
        t.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
        // A comma marks the Brazilian notation, in which dots only separate thousands: "R$
        // 1.234,56" becomes "1.234,56" and then "1234,56". Without a comma the dots are kept, so
        // "1234.56" is not turned into 123456.
        if (t.contains(QLatin1Char(','))) {
            t.remove(QLatin1Char('.'));
            return Currency::DeTexto(t, QLatin1Char(','));
        }
        return Currency::DeTexto(t);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// The checks run in order: null values, numeric formats, upper case, and last the format that
// suits the value's type. The format name is trimmed and compared without regard to case; an
// unknown name falls through to the rule by type.
QString FormataValorRelatorio(const QVariant& valor, const QString& formato)
{
    const QString f = formato.trimmed().toLower();
    // A null prints as nothing, except with "moeda", where it prints as a zero amount.
    if (!valor.isValid() || valor.isNull()) {
        if (f == QLatin1String("moeda")) return QStringLiteral("R$ 0,00");
        return {};
    }
    if (f.startsWith(QLatin1String("valor")) || f == QLatin1String("moeda") || f == QLatin1String("inteiro")) {
        const std::optional<Currency> c = ParaCurrency(valor);
        if (!c) return valor.toString();
        int casas = 2;
        // The sixth character of the name sets the decimal places, at most 4: "valor3" gives 3,
        // "valor9" gives 4, and "valor" or "moeda" keep 2.
        if (f == QLatin1String("inteiro")) casas = 0;
        else if (f.size() == 6 && f[5].isDigit()) casas = std::min(4, f[5].digitValue());
        const QString n = c->ParaTextoBR(casas);
        return f == QLatin1String("moeda") ? QStringLiteral("R$ ") + n : n;
    }
    // Calls itself without a format first, so dates, numbers and booleans get their usual text
    // before the upper-casing.
    if (f == QLatin1String("maiusculas")) return FormataValorRelatorio(valor).toUpper();
    switch (valor.metaType().id()) {
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime d = valor.toDateTime();
        if (f == QLatin1String("data")) return d.toString(QStringLiteral("dd/MM/yyyy"));
        if (f == QLatin1String("hora")) return d.toString(QStringLiteral("HH:mm:ss"));
        return d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    // Floating-point values go through Currency to get the Brazilian notation. Integers are not
    // listed here and end in the plain toString below, which is why page and line numbers come out
    // without separators.
    case QMetaType::Double:
    case QMetaType::Float:
        return Currency::DeDouble(valor.toDouble()).ParaTextoBR();
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("SIM") : QStringLiteral("NÃO");
    default:
        break;
    }
    // Currency is a registered type whose id is known only at run time, so it cannot be a case of
    // the switch above.
    if (valor.metaType() == QMetaType::fromType<Currency>()) return valor.value<Currency>().ParaTextoBR();
    return valor.toString();
}

// ---------------------------------------------------------------------------
// Preparação

struct TRelatorio::TEstado {
    // Not owned. It is null while the current band has no dataset, and field names then go on to
    // the built-in names and the variables.
    const QAbstractItemModel* Dados = nullptr;
    QHash<QString, int> Colunas;        // nome em maiúsculas -> coluna
    // It is -1 when the dataset has no records; a known field then gives an empty value.
    int Linha = -1;                     // registro atual
    int LinhaBanda = 0;                 // [LINHA]
    // Counts over the whole preparation, not per model page, because all the TMontador objects of
    // one Prepara share this state.
    int Pagina = 0;
    QDateTime Agora;
    // Both ends are inclusive. The initial 0 and -1 form an empty range, for which CONTAGEM gives
    // 0.
    int InicioAgregado = 0, FimAgregado = -1; // faixa de [SOMA] e [CONTAGEM]
    bool Preparando = false;
};

// The constructor and destructor are defined here because TEstado is complete only in this file,
// and the smart pointer needs the complete type to create and delete it.
TRelatorio::TRelatorio() : m_estado(std::make_unique<TEstado>()) {}
TRelatorio::~TRelatorio() = default;

// Stores only the pointer, under the upper-cased name, so the model must stay alive while reports
// are prepared with it. A second call with the same name replaces the first.
void TRelatorio::DefineDados(const QString& nome, const QAbstractItemModel* dados)
{
    m_dados.insert(nome.toUpper(), dados);
}

// Variables are looked up last, so one that shares its name with a field of the current dataset or
// with a built-in name such as PAGINA is hidden by it.
void TRelatorio::DefineVariavel(const QString& nome, const QVariant& valor)
{
    m_variaveis.insert(nome.toUpper(), valor);
}

// Empties the model, the datasets, the variables and the preparation state. The hooks AntesDaBanda
// and AoEntrarObjeto stay as they are.
void TRelatorio::Limpa()
{
    Modelo = TModeloRelatorio();
    m_dados.clear();
    m_variaveis.clear();
    *m_estado = TEstado();
}

namespace {

void LigaColunas(TRelatorio::TEstado*, const QAbstractItemModel*);

} // namespace

// Resolves one name, without brackets or format, to a typed value, so that FormataValorRelatorio
// can still choose by type. The order is field, built-in name, sum, variable; an unknown name
// gives an invalid value, which prints as nothing.
QVariant TRelatorio::ValorExpressao(const QString& expressao)
{
    TEstado& e = *m_estado;
    const QString maiusculo = expressao.trimmed().toUpper();
    // Campos dos dados primeiro (um campo DATA é o do registro, não a data de hoje).
    QString campo = maiusculo;
    const int ponto = campo.indexOf(QLatin1Char('.'));
    // A prefix is removed only when it names a registered dataset: with VENDAS registered,
    // VENDAS.TOTAL becomes TOTAL. The prefix does not select the dataset; the field is still
    // looked up in the current one.
    if (ponto > 0 && m_dados.contains(campo.left(ponto))) campo = campo.mid(ponto + 1);
    campo.remove(QLatin1Char('"'));
    if (e.Dados && e.Colunas.contains(campo)) {
        // Once the name is a known column the search ends here, even without a current record, so
        // an empty dataset does not make a field called DATA_ATUAL print today's date.
        if (e.Linha >= 0 && e.Linha < e.Dados->rowCount())
            return e.Dados->index(e.Linha, e.Colunas.value(campo)).data(Qt::EditRole);
        return {};
    }
    if (maiusculo == QLatin1String("PAGINA")) return e.Pagina;
    // The total is not known while pages are still being added, so the text carries the mark
    // instead of a number.
    if (maiusculo == QLatin1String("TOTAL_PAGINAS")) return QString(MarcaTotalPaginas);
    if (maiusculo == QLatin1String("DATA_ATUAL")) return e.Agora.date();
    if (maiusculo == QLatin1String("HORA_ATUAL")) return e.Agora.time();
    if (maiusculo == QLatin1String("LINHA")) return e.LinhaBanda;
    // With a range from 3 to 7 this gives 7 - 3 + 1 = 5. The lower bound of 0 covers the empty
    // range.
    if (maiusculo == QLatin1String("CONTAGEM")) return std::max(0, e.FimAgregado - e.InicioAgregado + 1);
    if (maiusculo.startsWith(QLatin1String("SOMA(")) && maiusculo.endsWith(QLatin1Char(')'))) {
        // Takes what lies between "SOMA(" (5 characters) and the final parenthesis: "SOMA(TOTAL)"
        // has 11 characters, so 5 are taken from position 5, giving TOTAL. The name is used as a
        // plain column name; neither a dataset prefix nor quotes are removed from it.
        const QString somado = maiusculo.mid(5, maiusculo.size() - 6).trimmed();
        Currency soma;
        if (e.Dados && e.Colunas.contains(somado)) {
            const int col = e.Colunas.value(somado);
            // Reads the records by index without moving the current one. Values that ParaCurrency
            // cannot convert are left out, and an unknown column gives a sum of zero rather than
            // an empty value.
            for (int r = e.InicioAgregado; r <= e.FimAgregado && r < e.Dados->rowCount(); ++r)
                if (const auto c = ParaCurrency(e.Dados->index(r, col).data(Qt::EditRole))) soma += *c;
        }
        return QVariant::fromValue(soma);
    }
    if (m_variaveis.contains(campo)) return m_variaveis.value(campo);
    return {};
}

// Copies the text and replaces each bracketed expression in a single pass. Inserted values are not
// scanned again, so a bracket inside a field's content prints as it is.
QString TRelatorio::Avalia(const QString& texto)
{
    if (!texto.contains(QLatin1Char('['))) return texto;
    QString saida;
    saida.reserve(texto.size());
    int i = 0;
    while (i < texto.size()) {
        const QChar c = texto[i];
        if (c != QLatin1Char('[')) {
            saida += c;
            ++i;
            continue;
        }
        // A doubled bracket stands for a literal one: "[[x]" comes out as "[x]", since a closing
        // bracket outside an expression is ordinary text.
        if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('[')) {
            saida += QLatin1Char('[');
            i += 2;
            continue;
        }
        const int fim = texto.indexOf(QLatin1Char(']'), i + 1);
        // With no closing bracket the rest of the text is kept literally, including the opening
        // one.
        if (fim < 0) {
            saida += texto.mid(i);
            break;
        }
        QString expr = texto.mid(i + 1, fim - i - 1);
        QString formato;
        // The last colon separates the format: "TOTAL:valor2" gives TOTAL and valor2. A colon in
        // the first position does not count, as no expression would be left before it.
        const int doisPontos = expr.lastIndexOf(QLatin1Char(':'));
        if (doisPontos > 0) {
            formato = expr.mid(doisPontos + 1);
            expr = expr.left(doisPontos);
        }
        saida += FormataValorRelatorio(ValorExpressao(expr), formato);
        i = fim + 1;
    }
    return saida;
}

// Number of modules times the width of one module: 95 modules of 0.3 mm give 28.5 mm. An unknown
// symbology gives 0.
double LarguraCodigoBarrasMm(const TObjetoRelatorio& objeto, const QString& texto)
{
    TTipoCodigoBarras tipo;
    if (!TipoCodigoBarrasPorNome(objeto.Simbologia, tipo)) return 0;
    return ModulosCodigoBarras(tipo, texto.trimmed(), objeto.Digito).size() * objeto.Modulo;
}

namespace {

// Makes a dataset the current one. The column map is emptied even when the pointer is null, so
// names from the previous dataset do not remain valid.
void LigaColunas(TRelatorio::TEstado* e, const QAbstractItemModel* dados)
{
    e->Dados = dados;
    e->Colunas.clear();
    if (!dados) return;
    for (int c = 0; c < dados->columnCount(); ++c) {
        // The name in UserRole has priority and the visible title is only the fallback, so a title
        // can be changed without breaking expressions as long as UserRole is filled. When two
        // columns share a name the first one wins, and a column without a name cannot be reached.
        QString nome = dados->headerData(c, Qt::Horizontal, Qt::UserRole).toString().trimmed().toUpper();
        if (nome.isEmpty()) nome = dados->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed().toUpper();
        if (!nome.isEmpty() && !e->Colunas.contains(nome)) e->Colunas.insert(nome, c);
    }
}

// Montagem das páginas de uma página do modelo.
class TMontador {
public:
    // Sorts the bands by role. For the roles that occur once, the first band counts and later ones
    // are ignored; groups and data bands are all kept in model order, which also defines their
    // nesting. The stored pointers lead into p.Bandas, so that list must not change while pages
    // are being built.
    TMontador(TRelatorio& r, TRelatorio::TEstado& e, const TPaginaModelo& p, TRelatorioPreparado& saida,
              const QMap<QString, const QAbstractItemModel*>& dados)
        : m_r(r), m_e(e), m_p(p), m_saida(saida), m_dados(dados)
    {
        for (const TBandaRelatorio& b : p.Bandas) {
            switch (b.Tipo) {
            case TTipoBanda::CabecalhoPagina: if (!m_cabecalho) m_cabecalho = &b; break;
            case TTipoBanda::Titulo: if (!m_titulo) m_titulo = &b; break;
            case TTipoBanda::CabecalhoColunas: if (!m_colunas) m_colunas = &b; break;
            case TTipoBanda::CabecalhoGrupo: m_grupos.push_back(&b); break;
            case TTipoBanda::Dados: m_bandasDados.push_back(&b); break;
            case TTipoBanda::RodapeGrupo: m_rodapesGrupo.push_back(&b); break;
            case TTipoBanda::Sumario: if (!m_sumario) m_sumario = &b; break;
            case TTipoBanda::RodapePagina: if (!m_rodape) m_rodape = &b; break;
            }
        }
    }

    // Runs the whole sequence for one model page: opens the first sheet, prints the data bands in
    // order, then the summary, and closes the last sheet. The intermediate sheets are opened and
    // closed by Coloca when a band does not fit, or by a group that asks for a new page.
    void Monta()
    {
        // Cabeçalhos e título já veem o primeiro registro dos dados.
        if (!m_bandasDados.empty()) PosicionaDados(DadosDe(*m_bandasDados.front()));
        NovaPagina();
        // The groups belong to the first data band only; the following bands print without group
        // headers and footers.
        bool primeira = true;
        for (const TBandaRelatorio* dados : m_bandasDados) {
            MontaDados(*dados, primeira);
            primeira = false;
        }
        // The state is shared between model pages and could still point to the dataset of the
        // previous one, so it is cleared before the summary.
        if (m_bandasDados.empty()) PosicionaDados(nullptr);
        if (m_sumario) {
            // In the summary, sums and counts cover all the records of the last dataset used,
            // while a plain field shows the record where the last data band stopped.
            m_e.InicioAgregado = 0;
            m_e.FimAgregado = m_e.Dados ? m_e.Dados->rowCount() - 1 : -1;
            Coloca(*m_sumario);
        }
        FechaPagina();
    }

private:
    // A name that was not registered gives null, which the callers treat like a dataset without
    // records.
    const QAbstractItemModel* DadosDe(const TBandaRelatorio& b) const
    {
        return m_dados.value(b.DataSet.trimmed().toUpper(), nullptr);
    }

    void PosicionaDados(const QAbstractItemModel* dados)
    {
        LigaColunas(&m_e, dados);
        m_e.Linha = (dados && dados->rowCount() > 0) ? 0 : -1;
    }

    // Has three paths: a band without a dataset prints exactly once, a band with several columns
    // goes to MontaDadosEmColunas, which has no groups, and the others print once per record with
    // groups around them. A missing or empty dataset prints nothing, not even group headers.
    void MontaDados(const TBandaRelatorio& banda, bool comGrupos)
    {
        if (banda.DataSet.trimmed().isEmpty()) {
            PosicionaDados(nullptr);
            m_e.LinhaBanda = 1;
            Coloca(banda);
            return;
        }
        const QAbstractItemModel* dados = DadosDe(banda);
        PosicionaDados(dados);
        const int n = dados ? dados->rowCount() : 0;
        if (banda.Colunas > 1) {
            MontaDadosEmColunas(banda, n);
            return;
        }
        const std::vector<const TBandaRelatorio*> grupos = comGrupos ? m_grupos : std::vector<const TBandaRelatorio*>();
        std::vector<QString> valores(grupos.size());
        std::vector<int> inicios(grupos.size(), 0);
        for (int r = 0; r < n; ++r) {
            m_e.Linha = r;
            // Grupo que mudou: fecha os de dentro (e ele), abre os novos.
            int mudou = -1;
            // Looks from the outermost group inwards and stops at the first condition whose text
            // changed. All the groups inside it are reopened too, even with equal text: with
            // groups by city and customer, a new city restarts the customer group although the
            // customer's name is the same.
            for (size_t g = 0; g < grupos.size(); ++g) {
                const QString v = m_r.Avalia(grupos[g]->Condicao);
                if (r == 0 || v != valores[g]) {
                    mudou = int(g);
                    break;
                }
            }
            if (mudou >= 0) {
                // The footers of the finished groups must come out before the new headers, and
                // while inicios still holds the old starts, because their sums run from there to
                // record r - 1.
                if (r > 0) FechaGrupos(grupos.size(), size_t(mudou), inicios, r - 1);
                for (size_t g = size_t(mudou); g < grupos.size(); ++g) {
                    valores[g] = m_r.Avalia(grupos[g]->Condicao);
                    inicios[g] = r;
                    // The very first group does not ask for a page, since Monta has just opened
                    // one and it would be left without data.
                    if (grupos[g]->NovaPagina && r > 0) {
                        FechaPagina();
                        NovaPagina();
                    }
                    // While a header prints, the range holds only the group's first record, as the
                    // end of the group is not yet known.
                    m_e.InicioAgregado = r;
                    m_e.FimAgregado = r;
                    Coloca(*grupos[g]);
                }
            }
            m_e.LinhaBanda = r + 1;
            Coloca(banda);
        }
        // No later change closes the groups that are still open after the last record, so they are
        // closed here, from the innermost to the outermost.
        if (n > 0) {
            m_e.Linha = n - 1;
            FechaGrupos(grupos.size(), 0, inicios, n - 1);
        }
    }

    // Registros lado a lado: a primeira coluna de cada fileira desce a banda
    // (e quebra a página quando não cabe); as outras saem na mesma altura,
    // deslocadas de uma coluna.
    void MontaDadosEmColunas(const TBandaRelatorio& banda, int n)
    {
        // Width between the margins, divided equally when the band gives no column width: 210 - 10
        // - 10 = 190 mm, so two columns are 95 mm apart.
        const double util = m_p.Largura - m_p.MargemEsquerda - m_p.MargemDireita;
        const double passo = banda.LarguraColuna > 0 ? banda.LarguraColuna : util / banda.Colunas;
        double topoFileira = m_y;
        double fimFileira = m_y;
        for (int r = 0; r < n; ++r) {
            m_e.Linha = r;
            m_e.LinhaBanda = r + 1;
            // With 3 columns, record 4 (the fifth) falls in column 1 of the second row.
            const int coluna = r % banda.Colunas;
            if (coluna == 0) {
                m_y = fimFileira;
                // The top comes from Coloca's result and not from m_y before the call, because
                // this call may move the band to a new page.
                topoFileira = Coloca(banda);
                fimFileira = m_y;
            } else {
                // Goes back to the top of the row and forbids a page break, so that the records of
                // one row stay on the same page. Bands can stretch, so the end of the row is that
                // of its tallest record.
                m_y = topoFileira;
                Coloca(banda, false, coluna * passo);
                fimFileira = std::max(fimFileira, m_y);
            }
        }
        m_y = fimFileira;
    }

    // Rodapés dos grupos de "ate" (inclusive) até o mais interno, de dentro para fora.
    void FechaGrupos(size_t quantos, size_t ate, const std::vector<int>& inicios, int ultimaLinha)
    {
        // Fields in a footer must show the last record of the group being closed, but the loop in
        // MontaDados may already be on the next one. The position is changed for the footers and
        // restored at the end.
        const int linha = m_e.Linha;
        m_e.Linha = ultimaLinha;
        // The comparison happens before the decrement, so the unsigned counter stops without
        // wrapping below zero: with 3 groups and ate = 1 it visits 2 and then 1.
        for (size_t g = quantos; g-- > ate;) {
            // Header and footer are paired by position, so a model with fewer footers than groups
            // has none for the innermost ones.
            if (g >= m_rodapesGrupo.size()) continue;
            m_e.InicioAgregado = inicios[g];
            m_e.FimAgregado = ultimaLinha;
            Coloca(*m_rodapesGrupo[g]);
        }
        m_e.Linha = linha;
    }

    double Limite() const
    {
        // Lowest position that body bands may reach. A page of 297 mm with a bottom margin of 10
        // and a footer of 8 gives 279.
        return m_p.Altura - m_p.MargemBase - (m_rodape ? m_rodape->Altura : 0);
    }

    void NovaPagina()
    {
        TPaginaPreparada pg;
        pg.Largura = m_p.Largura;
        pg.Altura = m_p.Altura;
        m_saida.Paginas.push_back(std::move(pg));
        // Has to come before the headers are placed, because their texts may contain [PAGINA].
        ++m_e.Pagina;
        m_y = m_p.MargemTopo;
        m_aberta = true;
        // The bands at the top are placed without permission to break: m_inicioCorpo still belongs
        // to the previous page here, and a break would call NovaPagina from within itself.
        if (m_cabecalho) Coloca(*m_cabecalho, false);
        if (m_titulo && !m_tituloFeito) {
            m_tituloFeito = true;
            Coloca(*m_titulo, false);
        }
        if (m_colunas) Coloca(*m_colunas, false);
        // Marks where the body begins. Coloca compares against it to know whether the page already
        // holds something besides the headers.
        m_inicioCorpo = m_y;
    }

    void FechaPagina()
    {
        // Makes a second call harmless, so the footer is not printed twice on one page.
        if (!m_aberta) return;
        m_aberta = false;
        if (m_rodape) {
            // The footer has a fixed place above the bottom margin, wherever the body ended.
            // Afterwards m_y no longer describes the body, so NovaPagina must run before more
            // bands are placed.
            m_y = m_p.Altura - m_p.MargemBase - m_rodape->Altura;
            Coloca(*m_rodape, false);
        }
    }

    struct TBandaPronta {
        // Positions are still relative to the band; Coloca turns them into page positions.
        std::vector<TItemPreparado> Itens;
        double Altura = 0;
    };

    // Copia os objetos da banda, roda os ganchos e avalia os textos.
    TBandaPronta Monta(const TBandaRelatorio& banda, std::vector<TObjetoRelatorio>& objetos)
    {
        // The hooks have already run in Coloca. The objects are only read here and the changes go
        // to the copies in the items, so the method can run a second time after a page break.
        TBandaPronta p;
        p.Altura = banda.Altura;
        for (TObjetoRelatorio& o : objetos) {
            // Hidden objects are left out entirely, so they do not make the band taller either.
            if (!o.Visivel) continue;
            TItemPreparado item;
            item.Objeto = o;
            if (o.Tipo == TTipoObjeto::Imagem) {
                const QString t = o.Texto.trimmed();
                // A text that is one single expression delivers its raw value, so an image or its
                // bytes arrive intact instead of being turned into text. Anything else is
                // evaluated as text and taken as a file name, for example "fotos/[CODIGO].jpg".
                if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.count(QLatin1Char('[')) == 1)
                    item.Valor = m_r.ValorExpressao(t.mid(1, t.size() - 2));
                else if (!t.isEmpty())
                    item.Valor = m_r.Avalia(t);
                item.Valor = CarregaImagem(o, item.Valor);
            } else {
                item.Texto = m_r.Avalia(o.Texto);
            }
            // Only wrapped texts grow, either by their own flag or by the band's, and they never
            // become smaller than in the model.
            if (o.Tipo == TTipoObjeto::Texto && o.Quebra && (o.Estica || banda.Estica)) {
                const double h = AlturaTextoMm(o, item.Texto);
                if (h > item.Objeto.Altura) item.Objeto.Altura = h;
            }
            // The band grows down to the lowest edge: an object at 2 mm that became 9 mm high
            // takes a band of 5 mm to 11. When neither the band nor the object stretches, the
            // object may reach beyond the band without changing its height.
            if (banda.Estica || o.Estica) p.Altura = std::max(p.Altura, item.Objeto.Y + item.Objeto.Altura);
            p.Itens.push_back(std::move(item));
        }
        // Formas, molduras e linhas que esticam acompanham a altura final da banda.
        for (TItemPreparado& item : p.Itens)
            if (item.Objeto.Estica && item.Objeto.Tipo != TTipoObjeto::Texto)
                item.Objeto.Altura = std::max(item.Objeto.Altura, p.Altura - item.Objeto.Y);
        return p;
    }

    // Tries the sources in order until one gives an image: the evaluated value (image, pixmap,
    // encoded bytes or file name), the bytes stored in the model, and the model's file. A value
    // that cannot be loaded also moves on to the next source. Relative file names start from the
    // program folder; without an image the result is an invalid value.
    static QVariant CarregaImagem(const TObjetoRelatorio& o, const QVariant& valor)
    {
        QImage img;
        if (valor.metaType().id() == QMetaType::QImage) img = valor.value<QImage>();
        else if (valor.metaType().id() == QMetaType::QPixmap) img = valor.value<QPixmap>().toImage();
        else if (valor.metaType().id() == QMetaType::QByteArray) img.loadFromData(valor.toByteArray());
        else if (valor.isValid() && !valor.toString().trimmed().isEmpty()) img.load(CaminhoPrograma(valor.toString().trimmed()));
        if (img.isNull() && !o.Dados.isEmpty()) img.loadFromData(o.Dados);
        if (img.isNull() && !o.Arquivo.trimmed().isEmpty()) img.load(CaminhoPrograma(o.Arquivo.trimmed()));
        return img.isNull() ? QVariant() : QVariant(img);
    }

    // Põe a banda na página (deslocada dx mm para a direita) e devolve a
    // altura da página onde ela começou.
    double Coloca(const TBandaRelatorio& modelo, bool podeQuebrar = true, double dx = 0)
    {
        // A band tied to a dataset prints only when that dataset is registered and has records.
        // Otherwise it takes up no space, and the current position is returned unchanged.
        if (!modelo.SeHouver.trimmed().isEmpty()) {
            const QAbstractItemModel* dados = m_dados.value(modelo.SeHouver.trimmed().toUpper(), nullptr);
            if (!dados || dados->rowCount() == 0) return m_y;
        }
        // The hook receives a copy, so what it changes holds for this placement only and the next
        // record starts from the model again.
        TBandaRelatorio banda = modelo;
        bool imprime = true;
        if (m_r.AntesDaBanda) m_r.AntesDaBanda(banda, imprime, m_r);
        if (!imprime) return m_y;
        // Taken from the copy after the hook, so objects it added or changed are included.
        // AoEntrarObjeto runs once per placement, even when the band moves to another page.
        std::vector<TObjetoRelatorio> objetos = banda.Objetos;
        if (m_r.AoEntrarObjeto)
            for (TObjetoRelatorio& o : objetos) m_r.AoEntrarObjeto(o, m_r);
        TBandaPronta pronta = Monta(banda, objetos);
        // With a limit of 279, a band of 5 mm at 275 would end at 280 and moves on. The second
        // test keeps a band that is too tall for any page from breaking again and again: at the
        // start of the body it is placed anyway. The small tolerance absorbs rounding in the
        // summed heights.
        if (podeQuebrar && m_y + pronta.Altura > Limite() + 1e-6 && m_y > m_inicioCorpo + 1e-6) {
            FechaPagina();
            NovaPagina();
            // O número da página mudou: os textos são avaliados de novo.
            pronta = Monta(banda, objetos);
        }
        // Fetched only after a possible break, because NovaPagina adds to this list and the band
        // belongs on the page that is last by then.
        TPaginaPreparada& pg = m_saida.Paginas.back();
        for (TItemPreparado& item : pronta.Itens) {
            item.Objeto.X += m_p.MargemEsquerda + dx;
            item.Objeto.Y += m_y;
            pg.Itens.push_back(std::move(item));
        }
        // Read after the page break, so the caller gets the position on the page that really
        // received the band.
        const double topo = m_y;
        m_y += pronta.Altura;
        return topo;
    }

    TRelatorio& m_r;
    TRelatorio::TEstado& m_e;
    const TPaginaModelo& m_p;
    TRelatorioPreparado& m_saida;
    const QMap<QString, const QAbstractItemModel*>& m_dados;
    const TBandaRelatorio* m_cabecalho = nullptr;
    const TBandaRelatorio* m_titulo = nullptr;
    const TBandaRelatorio* m_colunas = nullptr;
    const TBandaRelatorio* m_sumario = nullptr;
    const TBandaRelatorio* m_rodape = nullptr;
    // Outermost group first; the index here is also that of its footer in m_rodapesGrupo.
    std::vector<const TBandaRelatorio*> m_grupos;
    std::vector<const TBandaRelatorio*> m_rodapesGrupo;
    std::vector<const TBandaRelatorio*> m_bandasDados;
    // Next free position in millimetres from the top edge of the sheet, with the top margin
    // included.
    double m_y = 0;
    double m_inicioCorpo = 0;
    bool m_aberta = false;
    // Never set back, so the title prints on the first sheet of each model page and not on its
    // continuations.
    bool m_tituloFeito = false;
};

} // namespace

// Starts from a fresh state, so page numbering begins at 1 on each call. The time is read once,
// which keeps date and hour equal on all pages. Model pages are processed in order by separate
// TMontador objects that add to the same result; a model without pages gives a report without
// pages.
TRelatorioPreparado TRelatorio::Prepara()
{
    TRelatorioPreparado saida;
    saida.Titulo = Modelo.Titulo;
    *m_estado = TEstado();
    m_estado->Agora = QDateTime::currentDateTime();
    m_estado->Preparando = true;
    for (const TPaginaModelo& p : Modelo.Paginas) {
        TMontador m(*this, *m_estado, p, saida, m_dados);
        m.Monta();
    }
    m_estado->Preparando = false;
    return saida;
}
