/*
 * Writes XML by appending text to ArquivoFormatoXML, with no document tree behind it. GerarGrupo
 * opens and closes tags while keeping the path of open groups and the indentation level;
 * GerarCampo formats a typed value, records alerts about it and then writes the element. Both
 * depend on calls made in document order, because alerts quote the path as it stands at that
 * moment. Alerts collect in ListaDeAlertas and do not stop the output.
 */
#include "fiscal/engine/pcnGerador.h"

#include "fiscal/engine/DoxXmlBase.h"

using namespace DoxXmlValor;

namespace pcn {

QString FiltrarTextoPcn(bool retirarEspacos, const QString& texto, bool retirarAcentos,
                        const QString& quebraLinha)
{
    // Accents are removed from the raw text, before escaping adds entities to it.
    QString r = FiltrarTextoFiscal(texto);
    if (retirarAcentos) r = RetirarAcentos(r);
    r = CodificarEntidadesXml(r);
    return FiltrarTextoXmlWriter(retirarEspacos, r, false, true, quebraLinha);
}

int PosAPartirDe(const QString& sub, const QString& texto, int inicio)
{
    // Positions count from 1 on the way in and out: "a" in "banana" from 3 searches from index 2,
    // finds index 3 and returns 4. An empty sub returns 0 here because Qt would otherwise report a
    // match.
    if (sub.isEmpty() || inicio < 1) return 0;
    const qsizetype p = texto.indexOf(sub, inicio - 1);
    return p < 0 ? 0 : int(p) + 1;
}

int UltimaPosicao(const QString& sub, const QString& texto)
{
    // "a" in "banana" returns 6. Without this test an empty sub would be found at the end of the
    // text.
    if (sub.isEmpty()) return 0;
    const qsizetype p = texto.lastIndexOf(sub);
    return p < 0 ? 0 : int(p) + 1;
}

} // namespace pcn

namespace {

const QString CRLF = QStringLiteral("\r\n");

void FormaDoTipo(TTipoCampoPcn tipo, TFormaCampo& forma, int& casas)
{
    // Stays 0 for the forms that are not decimal.
    casas = 0;
    switch (tipo) {
    case TTipoCampoPcn::tpTexto: forma = TFormaCampo::Texto; break;
    case TTipoCampoPcn::tpInteiro: forma = TFormaCampo::Inteiro32; break;
    case TTipoCampoPcn::tpInteiro64: forma = TFormaCampo::Inteiro64; break;
    case TTipoCampoPcn::tpData: forma = TFormaCampo::Data; break;
    case TTipoCampoPcn::tpDataHora: forma = TFormaCampo::DataHora; break;
    case TTipoCampoPcn::tpDigitos: forma = TFormaCampo::Digitos; break;
    case TTipoCampoPcn::tpDecimal1: forma = TFormaCampo::Decimal; casas = 1; break;
    case TTipoCampoPcn::tpDecimal2: forma = TFormaCampo::Decimal; casas = 2; break;
    case TTipoCampoPcn::tpDecimal3: forma = TFormaCampo::Decimal; casas = 3; break;
    case TTipoCampoPcn::tpDecimal4: forma = TFormaCampo::Decimal; casas = 4; break;
    case TTipoCampoPcn::tpDecimal5: forma = TFormaCampo::Decimal; casas = 5; break;
    case TTipoCampoPcn::tpDecimal6: forma = TFormaCampo::Decimal; casas = 6; break;
    case TTipoCampoPcn::tpDecimal8: forma = TFormaCampo::Decimal; casas = 8; break;
    case TTipoCampoPcn::tpDecimal10: forma = TFormaCampo::Decimal; casas = 10; break;
    case TTipoCampoPcn::tpHora: forma = TFormaCampo::Hora; break;
    case TTipoCampoPcn::tpDataCompacta: forma = TFormaCampo::DataCompacta; break;
    case TTipoCampoPcn::tpHoraCompacta: forma = TFormaCampo::HoraCompacta; break;
    case TTipoCampoPcn::tpDataBR: forma = TFormaCampo::DataBR; break;
    case TTipoCampoPcn::tpDataHoraCompacta: forma = TFormaCampo::DataHoraCompacta; break;
    case TTipoCampoPcn::tpTextoSemAjuste: forma = TFormaCampo::TextoSemAjuste; break;
    case TTipoCampoPcn::tpTextoNumerico: forma = TFormaCampo::TextoNumerico; break;
    case TTipoCampoPcn::tpBooleano: forma = TFormaCampo::Booleano; break;
    default: forma = TFormaCampo::Nada; break; // 7 casas, reservados, data compacta BR
    }
}

// Nome da tag de um texto de grupo: até o primeiro espaço, sem "/" no início
// nem no fim.
QString NomeDoGrupo(QString texto)
{
    // Opening and closing texts must come down to the same name, or GerarGrupo could not find the
    // mark to remove: "det nItem=\"1\"" and "/det" both give "det".
    if (texto.startsWith(QLatin1Char('/'))) texto.remove(0, 1);
    const qsizetype espaco = texto.indexOf(QLatin1Char(' '));
    if (espaco >= 0) texto = texto.left(espaco);
    if (texto.endsWith(QLatin1Char('/'))) texto.chop(1);
    return texto;
}

} // namespace

QString TGerador::Recuo() const
{
    // Level 2 with 3 spaces per level gives 6 spaces. A level below zero is treated as zero here,
    // but the counter itself keeps its negative value.
    const int nivel = Opcoes.NivelIdentacao > 0 ? Opcoes.NivelIdentacao : 0;
    return QString(nivel * Opcoes.TamanhoIdentacao, QLatin1Char(' '));
}

bool TGerador::ComecaComPrefixo(const QString& texto, const QString& lista)
{
    // Empty parts must be skipped: "|a|b|" also splits into empty pieces, and a text starts with
    // an empty string in every case, so any group would match. The comparison is by prefix and
    // case-sensitive, so "det" also matches "detPag".
    for (const QString& p : lista.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (texto.startsWith(p)) return true;
    return false;
}

void TGerador::GerarGrupo(const QString& grupo, const QString& id, bool identar)
{
    // The slash has to stay in front of the prefix: with Prefixo "x:", "/a" becomes "/x:a".
    const bool fechamento = grupo.startsWith(QLatin1Char('/'));
    const bool vazio = !fechamento && grupo.endsWith(QLatin1Char('/'));
    const QString texto = fechamento ? QStringLiteral("/") + Prefixo + grupo.mid(1) : Prefixo + grupo;

    IDNivel = id.toUpper();

    // caminho de níveis para %TAGNIVEL%
    if (!ComecaComPrefixo(grupo, PrefixosForaDoNivel)) {
        // The exclusion list was compared with the text as the caller passed it, before Prefixo,
        // while the path stores the name with the prefix. A closing text matches an entry only if
        // that entry also starts with "/".
        const QString nome = NomeDoGrupo(texto);
        if (fechamento) {
            if (nome == QLatin1String("det") || nome == Prefixo + QStringLiteral("det")) {
                // Closing det cuts the path from its mark to the end, which also drops groups
                // still listed after it: "<a><det><b>" becomes "<a>".
                const qsizetype p = m_caminho.indexOf(QLatin1Char('<') + nome);
                if (p >= 0) m_caminho.truncate(p);
            } else {
                // Other groups remove just their own mark: closing b turns "<a><b>" into "<a>". If
                // the mark is not there, the path stays as it is.
                const QString marca = QLatin1Char('<') + nome + QLatin1Char('>');
                const qsizetype p = m_caminho.indexOf(marca);
                if (p >= 0) m_caminho.remove(p, marca.size());
            }
        } else if (!vazio) {
            // An empty element gets no closing call, so adding it would leave its mark in the
            // path.
            m_caminho += QLatin1Char('<') + nome + QLatin1Char('>');
        }
    }

    // recuo
    if (fechamento && identar) --Opcoes.NivelIdentacao;
    // The level drops before the line is written and rises after it, so a closing tag lines up
    // with its opening: opened at level 1, the children sit at 2 and the closing returns to 1. The
    // counter moves even when IdentarXML is off.
    if (ComecaComPrefixo(grupo, PrefixosBaixamRecuo)) --Opcoes.NivelIdentacao;

    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += Recuo() + QLatin1Char('<') + texto + QLatin1Char('>') + CRLF;
    else
        ArquivoFormatoXML += QLatin1Char('<') + texto + QLatin1Char('>');

    if (!fechamento && identar) ++Opcoes.NivelIdentacao;
}

void TGerador::GerarCampo(TTipoCampoPcn tipo, const QString& id, const QString& tag, int min, int max,
                          int ocorrencias, const QVariant& valor, const QString& descricao,
                          bool parseTextoXml, const QString& atributo)
{
    // A negative value skips the field altogether, with no validation and no alert.
    if (ocorrencias < 0) return;
    const QString tagAj = Prefixo + tag.trimmed();
    const QString idAj = id.trimmed();
    const QString atrAj = atributo.trimmed();

    TFormaCampo forma;
    int casas;
    FormaDoTipo(tipo, forma, casas);
    // Formatting comes before any output because its result feeds both the alerts and the decision
    // to write, shorten or omit the element.
    const TCampoFormatado campo =
        FormatarCampo(forma, casas, valor, ocorrencias, min, max, Opcoes.DecimalChar, Opcoes.SuprimirDecimais);
    if (campo.excedeCasas)
        AdicionarAlerta(idAj, tagAj, ERR_MSG_MAXIMO_DECIMAIS + QLatin1Char(' ') + QString::number(casas), descricao);
    if (campo.digitosInvalidos) AdicionarAlerta(idAj, tagAj, ERR_MSG_INVALIDO, descricao);
    // Called without a condition: a blank message is dropped by AdicionarAlerta.
    AdicionarAlerta(idAj, tagAj, MensagemCampo(campo, ocorrencias, 1, valor), descricao);

    // The alerts above are already recorded. The check for characters not permitted comes later,
    // so it does not run in this mode.
    if (Opcoes.SomenteValidar) return;
    const QString atr = atrAj.isEmpty() ? QString() : QLatin1Char(' ') + atrAj;

    // Exactly 1 means the tag must appear even without a value.
    if (ocorrencias == 1 && campo.vazio) {
        if (Opcoes.IdentarXML) {
            ArquivoFormatoXML += Recuo();
            if (Opcoes.TagVaziaNoFormatoResumido)
                ArquivoFormatoXML += QLatin1Char('<') + tagAj + QStringLiteral("/>");
            else
                ArquivoFormatoXML += QLatin1Char('<') + tagAj + QStringLiteral("></") + tagAj + QLatin1Char('>');
            ArquivoFormatoXML += CRLF;
        } else if (Opcoes.TagVaziaNoFormatoResumido) {
            ArquivoFormatoXML += QLatin1Char('<') + tagAj + atr + QStringLiteral("/>");
        } else {
            ArquivoFormatoXML += QLatin1Char('<') + tagAj + atr + QStringLiteral("></") + tagAj + QLatin1Char('>');
        }
        return;
    }
    // With any other count, such as 0, an empty field leaves no trace in the XML.
    if (ocorrencias != 1 && campo.vazio) return;

    // o valor é sempre escapado; o filtro completo só com parseTextoXml
    QString texto;
    if (parseTextoXml) {
        texto = pcn::FiltrarTextoPcn(Opcoes.RetirarEspacos, campo.texto, Opcoes.RetirarAcentos, Opcoes.QuebraLinha);
        // o que o leiaute ainda não aceita fica à vista no alerta, antes da assinatura
        for (char32_t c : CaracteresForaDoTextoFiscal(texto))
            AdicionarAlerta(idAj, tagAj, MensagemCaractereNaoPermitido(c), descricao);
    } else {
        // Accents and repeated spaces are not treated on this path, but prohibited characters
        // still go and markup is still escaped, so the value cannot break the element.
        texto = CodificarEntidadesXml(RemoverProibidosXml(campo.texto));
    }
    const QString elemento =
        QLatin1Char('<') + tagAj + atr + QLatin1Char('>') + texto + QStringLiteral("</") + tagAj + QLatin1Char('>');
    if (Opcoes.IdentarXML)
        ArquivoFormatoXML += Recuo() + elemento + CRLF;
    else
        ArquivoFormatoXML += elemento;
}

void TGerador::AdicionarAlerta(const QString& id, const QString& tag, const QString& msg,
                               const QString& descricao)
{
    // Lets callers pass the result of a check directly, with blank meaning no problem.
    if (msg.trimmed().isEmpty()) return;
    QString alerta = Opcoes.FormatoAlerta;
    // With the default format, path "<a>", ID "X1", tag "b", description "c" and message "m" give
    // "TAG:<a> ID:X1/b(c) - m.".
    alerta.replace(QStringLiteral("%TAGNIVEL%"), m_caminho);
    alerta.replace(QStringLiteral("%TAG%"), tag);
    alerta.replace(QStringLiteral("%ID%"), id);
    alerta.replace(QStringLiteral("%MSG%"), msg);
    alerta.replace(QStringLiteral("%DESCRICAO%"), descricao.trimmed());
    ListaDeAlertas.append(alerta);
}
