/*
 * Turns the bytes of an XML file into text and offers checks to run on that text. LerArquivoXmlDFe
 * limits the size and hands the bytes to TextoXmlDosBytes, which TextoXmlDeBytesDFe also uses for
 * bytes already in memory; it picks the encoding, decodes, and makes the declaration say UTF-8.
 * The text can then go to ContarElementosXml, or to ConferirNumerosXml with one of the field
 * tables near the end. Reading failures are thrown as EDoxDFeException, while ConferirNumerosXml
 * returns its message, empty when it finds nothing wrong. Between calls only constant tables and
 * patterns remain.
 */
#include "fiscal/engine/DoxDFeArquivos.h"

#include "fiscal/engine/DoxExcecao.h"
#include "platform/DocumentosBR.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

// Joins folder and name, calling each default function only when its value is needed. A name that
// already carries a path is returned without the folder: "x/a.xml" with folder "y" stays
// "x/a.xml", while "a.xml" gives "y/a.xml".
QString NomeArquivoCompletoDFe(QString nome, QString pasta, const std::function<QString()>& nomePadrao,
    const std::function<QString()>& pastaPadrao)
{
    if (nome.isEmpty()) nome = nomePadrao();
    // Must come before the search for "/", so that a name written with backslashes is also
    // recognised as having a path.
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (nome.contains(QLatin1Char('/'))) return nome;
    // Only the folder received as a parameter gets a missing separator. The one from pastaPadrao
    // is joined as it comes, so that function has to return it already ending in a separator.
    if (pasta.isEmpty())
        pasta = pastaPadrao();
    else if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta + nome;
}

QString MensagemArquivoGrandeDFe()
{
    return QStringLiteral("O arquivo tem mais de %1 MB e não é um documento fiscal: não foi lido. Confira se "
                          "escolheu o arquivo XML certo.")
        .arg(TamanhoMaximoArquivoDFe / (1024 * 1024));
}

namespace {

// A declaração "<?xml ... encoding="..." ?>" do começo do texto (depois da
// marca de ordem de bytes, se houver): o nome da codificação, vazio quando não
// há declaração ou ela não diz a codificação.
QString CodificacaoDeclarada(const QString& texto)
{
    // The pattern is anchored at the start, so the caller removes any byte order mark first. The
    // closing quote must equal the opening one, and [^>] keeps the search inside the declaration:
    // version="1.0" encoding='latin1' yields latin1.
    static const QRegularExpression declaracao(
        QStringLiteral("^<\\?xml\\s[^>]*?encoding\\s*=\\s*([\"'])([A-Za-z][A-Za-z0-9._-]*)\\1"));
    return declaracao.match(texto.left(200)).captured(2);
}

// O texto já foi convertido: a declaração passa a dizer a codificação em que
// ele segue adiante.
void DeclaraUtf8(QString& texto)
{
    // Keeps what precedes the name and the original quote character, and swaps only the name.
    // Without this, a later reader that trusts the declaration would decode the text a second time
    // with the old encoding. Text without a declared encoding is left as it is.
    static const QRegularExpression declaracao(
        QStringLiteral("^(<\\?xml\\s[^>]*?encoding\\s*=\\s*)([\"'])[A-Za-z][A-Za-z0-9._-]*\\2"));
    texto.replace(declaracao, QStringLiteral("\\1\\2UTF-8\\2"));
}

bool EhUtf8(const QString& nome)
{
    return nome.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || nome.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// As codificações de um byte por caractere que os sistemas do comércio ainda
// gravam (ISO-8859-1 e a do Windows, que a estende); o ASCII é parte delas.
bool EhLatin1(const QString& nome)
{
    // The ASCII names are accepted here too, so a file that declares US-ASCII but has bytes above
    // 0x7F is read as ISO-8859-1 instead of being refused.
    static const char* const nomes[] = {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1", "L1",
                                        "ISO-IR-100", "CP819", "IBM819", "US-ASCII", "ASCII"};
    for (const char* n : nomes)
        if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool EhWindows1252(const QString& nome)
{
    return nome.compare(QLatin1String("WINDOWS-1252"), Qt::CaseInsensitive) == 0
        || nome.compare(QLatin1String("CP1252"), Qt::CaseInsensitive) == 0;
}

// Os bytes 0x80 a 0x9F da codificação do Windows (os demais são os da
// ISO-8859-1); 0 nos cinco que ela não usa.
char16_t Windows1252(unsigned char b)
{
    static const char16_t faixa[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                       0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D,
                                       0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
                                       0x0178};
    // The table index is b - 0x80, so 0x80 reads entry 0 and 0x9F entry 31. A zero result is the
    // caller's signal to refuse the file; the byte 0x00 also returns zero and is refused the same
    // way.
    return b >= 0x80 && b <= 0x9F ? faixa[b - 0x80] : char16_t(b);
}

bool EhLatin9(const QString& nome)
{
    static const char* const nomes[] = {"ISO-8859-15", "ISO8859-15", "ISO_8859-15", "LATIN-9", "LATIN9", "LATIN-0",
                                        "LATIN0"};
    for (const char* n : nomes)
        if (nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Os oito bytes em que a ISO-8859-15 (a do euro) difere da ISO-8859-1.
char16_t Latin9(unsigned char b)
{
    switch (b) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return char16_t(b);
    }
}

// Anything that is neither ISO-8859-1 nor ISO-8859-15 is decoded as Windows-1252 without another
// check, so the caller must have tested the name with the three Eh functions. Only the
// Windows-1252 path can throw; the other two map every byte to a character.
QString TextoUmBytePorCaractere(const QByteArray& bytes, const QString& nome)
{
    if (EhLatin1(nome)) return QString::fromLatin1(bytes);
    if (EhLatin9(nome)) {
        QString texto;
        texto.reserve(bytes.size());
        for (char c : bytes) texto += QChar(Latin9(static_cast<unsigned char>(c)));
        return texto;
    }
    QString texto;
    texto.reserve(bytes.size());
    for (char c : bytes) {
        const char16_t u = Windows1252(static_cast<unsigned char>(c));
        if (u == 0)
            throw EDoxDFeException(QStringLiteral("O arquivo diz estar em %1, mas tem bytes que não são caracteres "
                                                  "dessa codificação: não foi lido. Salve o XML de novo em UTF-8 e "
                                                  "importe outra vez.")
                                       .arg(nome));
        texto += QChar(u);
    }
    return texto;
}

// The order of the tests matters: UTF-16 first, because its declaration cannot be read one byte at
// a time, then the UTF-8 mark, then the declared name. Empty input falls to the UTF-8 path and
// returns empty text.
QString TextoXmlDosBytes(const QByteArray& bytes)
{
    // UTF-16 pela marca de ordem de bytes, ou, sem ela, pelo "<" do começo
    // com o byte zero ao lado; sem isso, a codificação que a declaração diz,
    // e UTF-8 quando ela não diz nenhuma.
    std::optional<QStringConverter::Encoding> utf16;
    if (bytes.startsWith("\xFF\xFE") || (bytes.size() > 1 && bytes.at(0) == '<' && bytes.at(1) == '\0'))
        utf16 = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF") || (bytes.size() > 1 && bytes.at(0) == '\0' && bytes.at(1) == '<'))
        utf16 = QStringConverter::Utf16BE;
    if (!utf16) {
        // This mark outranks the declaration: a file that starts with it and declares ISO-8859-1
        // is still decoded as UTF-8.
        const bool marcaUtf8 = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray corpo = marcaUtf8 ? bytes.mid(3) : bytes;
        // a declaração é ASCII em toda codificação de um byte e em UTF-8
        const QString declarada = CodificacaoDeclarada(QString::fromLatin1(corpo.left(200)));
        QString texto;
        if (!marcaUtf8 && (EhLatin1(declarada) || EhLatin9(declarada) || EhWindows1252(declarada))) {
            texto = TextoUmBytePorCaractere(corpo, declarada);
        } else if (declarada.isEmpty() || EhUtf8(declarada) || marcaUtf8) {
            // Stateless makes a sequence cut off at the end of the data count as an error instead
            // of being held for a next call.
            QStringDecoder decodificador(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            texto = decodificador.decode(corpo);
            // decode() returns a deferred result, and the conversion runs when it is assigned to
            // the QString. The error flag therefore means something only after that assignment.
            if (decodificador.hasError()) {
                // Chooses the message: with neither a declared name nor a mark, the user is told
                // that the encoding is missing; otherwise, that the content contradicts what the
                // file claims.
                if (declarada.isEmpty() && !marcaUtf8)
                    throw EDoxDFeException(QStringLiteral(
                        "O arquivo não está em UTF-8 e a declaração <?xml ...?> do começo dele não diz em que "
                        "codificação está (os acentos parecem de ISO-8859-1): não foi lido. Peça o XML a quem o "
                        "gerou com a declaração encoding=\"ISO-8859-1\", ou salve-o de novo em UTF-8, e importe "
                        "outra vez."));
                throw EDoxDFeException(QStringLiteral(
                    "O arquivo diz estar em UTF-8, mas tem bytes que não são UTF-8 (os acentos parecem de "
                    "ISO-8859-1): não foi lido. Salve o XML de novo em UTF-8 e importe outra vez."));
            }
        } else if (QStringDecoder outra(declarada.toLatin1().constData(), QStringConverter::Flag::Stateless);
                   !marcaUtf8 && outra.isValid() && !declarada.startsWith(QLatin1String("UTF"), Qt::CaseInsensitive) &&
                   !declarada.startsWith(QLatin1String("UCS"), Qt::CaseInsensitive)) {
            // As demais codificações que o conversor de texto conhece, pela
            // declaração também.
            texto = outra.decode(corpo);
            if (outra.hasError())
                throw EDoxDFeException(QStringLiteral("O arquivo diz estar em %1, mas tem bytes que não são "
                                                      "caracteres dessa codificação: não foi lido. Salve o XML de "
                                                      "novo em UTF-8 e importe outra vez.")
                                           .arg(declarada));
        } else {
            // Reached by names the converter does not know and by UTF or UCS names other than
            // UTF-8. A declaration of UTF-16 that could be read one byte at a time contradicts
            // itself, since real UTF-16 would have been caught by the first bytes.
            throw EDoxDFeException(QStringLiteral("O arquivo diz estar na codificação %1, que o programa não lê: não "
                                                  "foi lido. Salve o XML de novo em UTF-8 e importe outra vez.")
                                       .arg(declarada));
        }
        DeclaraUtf8(texto);
        return texto;
    }
    QStringDecoder decodificador(*utf16);
    QString texto = decodificador.decode(bytes);
    // This decoder keeps state, so a lone last byte may wait for more data without raising an
    // error. The parity test catches it: 7 bytes cannot be whole 16-bit units.
    if (decodificador.hasError() || bytes.size() % 2 != 0)
        throw EDoxDFeException(QStringLiteral("O arquivo começa como texto UTF-16, mas não é UTF-16 do começo ao fim "
                                              "(bytes que não formam caracteres): não foi lido. Salve o XML de novo "
                                              "em UTF-8 ou UTF-16 e importe outra vez."));
    // A mark left here would keep the anchored pattern in DeclaraUtf8 from matching, and the
    // declaration would go on saying UTF-16.
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    DeclaraUtf8(texto);
    return texto;
}

} // namespace

// Applies no size limit; that check belongs to LerArquivoXmlDFe, so callers with bytes from
// elsewhere have to bound them themselves.
QString TextoXmlDeBytesDFe(const QByteArray& bytes)
{
    return TextoXmlDosBytes(bytes);
}

QString LerArquivoXmlDFe(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EDoxDFeException(QStringLiteral("Não foi possível ler o arquivo ") + arquivo + QStringLiteral(": ")
            + f.errorString());
    // o tamanho antes de ler; e nunca mais que o limite e um byte (o arquivo
    // pode crescer entre a conferência e a leitura)
    if (f.size() > TamanhoMaximoArquivoDFe) throw EDoxDFeException(MensagemArquivoGrandeDFe());
    // The extra byte tells a file of exactly the limit, which is accepted, from one that has grown
    // past it.
    const QByteArray bytes = f.read(TamanhoMaximoArquivoDFe + 1);
    if (bytes.size() > TamanhoMaximoArquivoDFe) throw EDoxDFeException(MensagemArquivoGrandeDFe());
    return TextoXmlDosBytes(bytes);
}

// Counts opening tags by plain text search, without parsing, so a match inside a comment or CDATA
// counts too, and a prefixed tag does not. It stops once the limit is passed: with limite 2 and
// five elements it returns 3. Read the result as "more than limite", not as a total.
int ContarElementosXml(const QString& texto, const QString& nome, int limite)
{
    const QString abre = QLatin1Char('<') + nome;
    int n = 0;
    qsizetype p = 0;
    while (n <= limite && (p = texto.indexOf(abre, p)) >= 0) {
        p += abre.size();
        if (p >= texto.size()) break;
        // The character after the name must end it, so a search for "det" does not count "detPag".
        const QChar c = texto.at(p);
        if (c == QLatin1Char(' ') || c == QLatin1Char('>') || c == QLatin1Char('/') || c == QLatin1Char('\t')
            || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            ++n;
    }
    return n;
}

namespace {

// Compares with the ASCII range because QChar::isDigit also accepts digits of other scripts. False
// for empty text, which is what makes ValorNaForma refuse "5." and ".5".
bool SoDigitosAscii(QStringView t)
{
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The meaning of inteiros and casas depends on the form. For Decimal they are the most digits
// before and after the point: with 13 and 2, "1234.56" passes, while "1234.567", "-1.00" and "1,5"
// fail.
bool ValorNaForma(const TCampoNumericoXml& campo, QStringView v)
{
    switch (campo.forma) {
    case TCampoNumericoXml::Decimal: {
        const qsizetype ponto = v.indexOf(QLatin1Char('.'));
        const QStringView inteira = ponto < 0 ? v : v.left(ponto);
        if (!SoDigitosAscii(inteira) || inteira.size() > campo.inteiros) return false;
        if (ponto < 0) return true;
        const QStringView casas = v.mid(ponto + 1);
        return SoDigitosAscii(casas) && casas.size() <= campo.casas;
    }
    case TCampoNumericoXml::Digitos:
        // Here casas is the minimum length and inteiros the maximum: 9 and 1 accept from one to
        // nine digits.
        return SoDigitosAscii(v) && v.size() >= campo.casas && v.size() <= campo.inteiros;
    case TCampoNumericoXml::CNPJ:
        // Twelve digits or capital letters, then two digits. Check digits are not calculated, and
        // inteiros and casas are not read for this form.
        if (v.size() != 14 || !SoDigitosAscii(v.mid(12))) return false;
        for (QChar c : v.left(12))
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
                return false;
        return true;
    }
    return false;
}

// Describes in words the rule ValorNaForma applies, with the same double use of inteiros and
// casas; change both together. NCM, with 8 and 2, becomes "de 2 a 8 dígitos", and CEP, with 8 and
// 8, "8 dígitos".
QString FormaEsperada(const TCampoNumericoXml& campo)
{
    switch (campo.forma) {
    case TCampoNumericoXml::Decimal:
        return QStringLiteral("um número sem sinal, com até %1 dígitos e até %2 casas decimais depois do ponto")
            .arg(campo.inteiros)
            .arg(campo.casas);
    case TCampoNumericoXml::Digitos:
        if (campo.casas == campo.inteiros) return QStringLiteral("%1 dígitos").arg(campo.inteiros);
        return QStringLiteral("de %1 a %2 dígitos").arg(campo.casas).arg(campo.inteiros);
    case TCampoNumericoXml::CNPJ: return QStringLiteral("os 14 caracteres do CNPJ, sem pontuação");
    }
    return QString();
}

} // namespace

// Stops at the first value out of form and returns the message for the user. Only the form of
// values present is checked: a missing field is not reported.
QString ConferirNumerosXml(const QString& texto, const std::vector<TCampoNumericoXml>& campos)
{
    if (campos.empty()) return QString();
    QHash<QString, const TCampoNumericoXml*> porNome;
    QStringList nomes;
    for (const TCampoNumericoXml& c : campos) {
        const QString nome = QString::fromLatin1(c.nome);
        porNome.insert(nome, &c);
        nomes << QRegularExpression::escape(nome);
    }
    // <prefixo:nome atributos>valor</   (o valor não tem marcas)
    const QRegularExpression re(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?(") + nomes.join(QLatin1Char('|'))
                                + QStringLiteral(")(?:\\s[^<>]*)?>([^<]*)</"));
    // After the name the pattern requires white space or ">", so vBC does not catch vBCST. The
    // value must run straight into a closing tag, so elements with children are skipped.
    QRegularExpressionMatchIterator it = re.globalMatch(texto);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const TCampoNumericoXml* campo = porNome.value(m.captured(1));
        const QStringView valor = m.capturedView(2).trimmed();
        // vazio: o campo não traz valor (nada a gravar dele)
        if (!campo || valor.isEmpty() || ValorNaForma(*campo, valor)) continue;
        // Limits what the message quotes: a value of 45 characters shows its first 30 and "...".
        QString mostrado = valor.left(30).toString();
        if (valor.size() > 30) mostrado += QStringLiteral("...");
        // The three texts go in a single arg call, so a value that itself contains "%3" is shown
        // as it is; chained calls would replace it.
        return QStringLiteral("O campo \"%1\" traz \"%2\", e o leiaute pede %3: o arquivo não foi importado. "
                              "Peça ao emitente o XML correto.")
            .arg(m.captured(1), mostrado, FormaEsperada(*campo));
    }
    return QString();
}

namespace {
using C = TCampoNumericoXml;
// valores (13 inteiros e 2 casas), quantidades (11 e 4), valores unitários
// (11 e 10), documentos e códigos, como nos tipos dos leiautes
constexpr C Valor(const char* nome) { return {nome, C::Decimal, 13, 2}; }
constexpr C Quantidade(const char* nome) { return {nome, C::Decimal, 11, 4}; }
} // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Names are
// matched without their path: the CNPJ rule applies to that element wherever it appears in the
// document.
const std::vector<TCampoNumericoXml>& CamposNumericosNFe()
{
    static const std::vector<C> campos = {
        {"nNF", C::Digitos, 9, 1},  {"serie", C::Digitos, 3, 1}, {"cNF", C::Digitos, 8, 8},
        {"CFOP", C::Digitos, 4, 4}, {"NCM", C::Digitos, 8, 2},   {"cMun", C::Digitos, 7, 7},
        {"CEP", C::Digitos, 8, 8},  {"CNPJ", C::CNPJ, 14, 14},   {"CPF", C::Digitos, 11, 11},
        Quantidade("qCom"),         Quantidade("qTrib"),
        {"vUnCom", C::Decimal, 11, 10}, {"vUnTrib", C::Decimal, 11, 10},
        Valor("vProd"), Valor("vDesc"), Valor("vFrete"), Valor("vSeg"), Valor("vOutro"), Valor("vNF"),
        Valor("vBC"), Valor("vICMS"), Valor("vBCST"), Valor("vST"), Valor("vIPI"), Valor("vII"),
        Valor("vPIS"), Valor("vCOFINS"), Valor("vTotTrib"), Valor("vFCP"), Valor("vFCPST"),
        Valor("vICMSDeson"), Valor("vPag"), Valor("vTroco"),
    };
    return campos;
}

const std::vector<TCampoNumericoXml>& CamposNumericosCTe()
{
    static const std::vector<C> campos = {
        {"nCT", C::Digitos, 9, 1},   {"CFOP", C::Digitos, 4, 4}, {"CEP", C::Digitos, 8, 8},
        {"CNPJ", C::CNPJ, 14, 14},   {"CPF", C::Digitos, 11, 11},
        // os componentes (vComp) passam pela crítica das linhas, que deixa de fora a que não serve
        Valor("vTPrest"), Valor("vRec"), Valor("vCarga"), Valor("vBC"), Valor("vICMS"),
        Valor("vTotTrib"), Quantidade("qCarga"),
    };
    return campos;
}

// The capacities and tara are whole numbers here: "8500" passes for tara, "8500.0" does not, and
// capM3 stops at three digits.
const std::vector<TCampoNumericoXml>& CamposNumericosMDFe()
{
    static const std::vector<C> campos = {
        {"nMDF", C::Digitos, 9, 1},  {"CNPJ", C::CNPJ, 14, 14}, {"CPF", C::Digitos, 11, 11},
        {"cMunCarrega", C::Digitos, 7, 7}, {"cMunDescarga", C::Digitos, 7, 7},
        {"tara", C::Digitos, 6, 1},  {"capKG", C::Digitos, 6, 1}, {"capM3", C::Digitos, 3, 1},
        Valor("vCarga"), Quantidade("qCarga"),
    };
    return campos;
}

// The whole rule is delegated: a change in what TemSoLetrasDigitos accepts, empty text included,
// changes which names pass here.
bool NomeArquivoSeguroDFe(const QString& texto)
{
    return TemSoLetrasDigitos(texto);
}
