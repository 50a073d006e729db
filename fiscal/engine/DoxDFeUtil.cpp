/*
 * Builds, checks and takes apart the 44-character access keys of Brazilian fiscal documents, and
 * holds the checks, place lookups, XML text helpers and time zone conversions used with them. The
 * key functions share one fixed layout: MontarChaveAcesso writes it, the Extrair functions read it
 * by position, and ChaveAcessoValida combines those readers with the check digit. Municipality
 * lookups go through one process-wide TDoxIBGE table, loaded from a text file on the first search
 * and guarded by a mutex. Dates are moved to the state's offset before they are printed or put in
 * a key.
 */
#include "fiscal/engine/DoxDFeUtil.h"

#include "fiscal/engine/DoxDFeConfiguracoes.h"
#include "fiscal/engine/DoxDFeWebService.h"
#include "fiscal/engine/DoxExcecao.h"
#include "platform/DocumentosBR.h"
#include "platform/EstadosBR.h"
#include "platform/PastaPrograma.h"
#include "platform/ValidaIE.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <openssl/rand.h>

#include <cstdint>

namespace {

bool EhDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Inteiro de um trecho; 0 quando não é número.
int ParaInteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? n : 0;
}

// Número com n dígitos: zeros à esquerda; um número mais longo fica com os
// seus n primeiros dígitos.
QString ComDigitos(qint64 numero, int n)
{
    QString s = QString::number(numero);
    if (s.size() > n)
        return s.left(n);
    return s.rightJustified(n, QLatin1Char('0'));
}

// Módulo 11 com pesos de pesoInicial a pesoFinal a partir da direita,
// recomeçando no inicial; resto 0 ou 1 dá 0.
int Modulo11(const QString& digitos, int pesoInicial, int pesoFinal)
{
    // With weights 2 to 9, "12" gives 2*2 + 1*3 = 7, and the digit is 11 - 7 = 4. Callers must
    // pass digits only, since nothing is checked here.
    int soma = 0;
    int peso = pesoInicial;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += (digitos.at(i).unicode() - '0') * peso;
        peso = peso >= pesoFinal ? pesoInicial : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

int AnoAtualDoisDigitos()
{
    return QDate::currentDate().year() % 100;
}

// Diferença entre dois anos de dois dígitos, considerando a virada do século.
int DistanciaAno(int a, int b)
{
    // For 99 and 01 the plain difference is 98, and 100 - 98 gives the real distance of 2.
    const int d = qAbs(a - b) % 100;
    return qMin(d, 100 - d);
}

} // namespace

// ---------------------------------------------------------------------------
// Chave de acesso

QString RetirarPrefixoChave(const QString& texto)
{
    // Looks for two digits in a row because a prefix may itself hold a single digit: "NF3e35..."
    // gives "35...". The rest of the text is returned unchecked, and text without such a pair
    // gives an empty string.
    for (qsizetype i = 0; i + 1 < texto.size(); ++i)
        if (EhDigito(texto.at(i)) && EhDigito(texto.at(i + 1)))
            return texto.mid(i);
    return QString();
}

bool CodigoNumericoPermitido(int codigo, int numeroDocumento, int digitos)
{
    // The code may not repeat the document number. The lists below also refuse repeated digits and
    // simple sequences, in the variant for 8 or 7 digits; for other lengths this comparison is the
    // only rule.
    if (codigo == numeroDocumento)
        return false;
    static const QList<int> proibidos8{0, 11111111, 22222222, 33333333, 44444444, 55555555, 66666666, 77777777,
        88888888, 99999999, 12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345,
        90123456, 1234567};
    static const QList<int> proibidos7{0, 1111111, 2222222, 3333333, 4444444, 5555555, 6666666, 7777777, 8888888,
        9999999, 1234567, 2345678, 3456789, 4567890, 5678901, 6789012, 7890123, 8901234, 9012345, 123456};
    if (digitos == 8)
        return !proibidos8.contains(codigo);
    if (digitos == 7)
        return !proibidos7.contains(codigo);
    return true;
}

int SortearCodigoNumerico(int numeroDocumento, int digitos)
{
    // Nine digits is the most that keeps every result inside an int.
    digitos = qBound(1, digitos, 9);
    qint64 limite = 1;
    for (int i = 0; i < digitos; ++i)
        limite *= 10;
    limite -= 1;   // n noves: sorteio de 0 a 10^n - 2
    for (;;) {
        const int codigo = int(QRandomGenerator::global()->bounded(limite));
        if (CodigoNumericoPermitido(codigo, numeroDocumento, digitos))
            return codigo;
    }
}

int GeraCodigoNumericoAleatorio(int numeroDocumento)
{
    // 4 bytes dão até 4.294.967.295; acima do último múltiplo de 10^8 o
    // sorteio se repete, para que todo código tenha a mesma chance.
    constexpr uint32_t faixa = 100000000u;
    // Here 42 * 10^8 = 4,200,000,000. A draw of 4,250,000,000 is thrown away, while 1,234,500,007
    // gives the code 34,500,007.
    constexpr uint32_t teto = (UINT32_MAX / faixa) * faixa;
    // O número do documento entra com os mesmos 8 algarismos do código.
    const int numero8 = int(qint64(qAbs(qint64(numeroDocumento))) % faixa);
    // The limit keeps a source that returns nothing but refused values from looping forever; after
    // 1000 tries the function throws. It also throws at once if RAND_bytes fails, so a weaker
    // source is never used in its place.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        unsigned char bytes[4];
        if (RAND_bytes(bytes, int(sizeof bytes)) != 1)
            throw EDoxDFeException(QStringLiteral(
                "Não foi possível sortear o código numérico da chave de acesso: a fonte aleatória do sistema falhou."));
        const uint32_t valor = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
            | uint32_t(bytes[3]);
        if (valor >= teto)
            continue;
        const int codigo = int(valor % faixa);
        if (codigo == numero8 || codigo == 87654321 || !CodigoNumericoPermitido(codigo, numeroDocumento, 8))
            continue;
        return codigo;
    }
    throw EDoxDFeException(QStringLiteral(
        "Não foi possível sortear o código numérico da chave de acesso: a fonte aleatória do sistema falhou."));
}

bool CalcularDVChave(const QString& chave43, int& digito)
{
    // Takes the key without its last digit. On false, digito is left untouched.
    if (chave43.size() != 43)
        return false;
    int soma = 0;
    int peso = 2;
    for (qsizetype i = 42; i >= 0; --i) {
        const QChar c = chave43.at(i).toUpper();
        const bool letra = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        if (!EhDigito(c) && !letra)
            return false;
        // Letters count by their character code minus that of '0', so 'A' is 17 and 'Z' is 42,
        // while digits keep their own value. Lower case is raised first and gives the same result.
        // Weights run from 2 to 9 from the right, then start again.
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    digito = resto < 2 ? 0 : 11 - resto;
    return true;
}

QString MontarChaveAcesso(int cUF, const QString& cnpjCpf, int serie, const QDateTime& dataEmissao,
    int numero, int tipoEmissao, int codigoNumerico, int modelo, int digitoSite)
{
    // Both 0 and -1 ask for a random code, while anything below -1 asks for a code of zeros. The
    // order matters: the test for values below -1 must come after the draw, or its 0 would be
    // replaced by a random code.
    int codigo = codigoNumerico;
    if (codigo == -1)
        codigo = 0;
    if (codigo == 0)
        codigo = SortearCodigoNumerico(numero, 8);
    if (codigo < -1)
        codigo = 0;

    // The key carries the month as seen in the issuing state. An instant of 1 February 01:00 UTC
    // is still 31 January at offset -03:00, so the key gets month 01.
    const QDateTime local = DataHoraNoFusoUF(dataEmissao, cUF);
    QString documento = SomenteCaracteresCNPJCPF(cnpjCpf);
    // A CPF has 11 digits and is padded to 14 with three zeros, which is why ExtrairCNPJCPFChave
    // reads it three places further on than a CNPJ.
    documento = documento.size() > 14 ? documento.left(14) : documento.rightJustified(14, QLatin1Char('0'));

    // Lengths are 2 + 4 + 14 + 2 + 3 + 9 + 1 = 35, and the 8 characters added below make the 43
    // that CalcularDVChave demands. ComDigitos cuts or pads each number, so one long value cannot
    // shift the fields after it.
    QString chave = ComDigitos(cUF, 2) + local.toString(QStringLiteral("yyMM")) + documento
        + ComDigitos(modelo, 2) + ComDigitos(serie, 3) + ComDigitos(numero, 9) + ComDigitos(tipoEmissao, 1);
    if (digitoSite == -1)
        chave += ComDigitos(codigo, 8);
    else
        chave += ComDigitos(digitoSite, 1) + ComDigitos(codigo, 7);

    int dv = 0;
    // If a part is missing or has a bad character, the key is returned without a check digit
    // instead of failing. An invalid date, for instance, leaves out the four digits of yyMM.
    if (CalcularDVChave(chave, dv))
        chave += QString::number(dv);
    return chave;
}

QString ExtrairModeloChave(const QString& chave)
{
    // Positions count from 0 once the prefix is gone: state 0-1, year and month 2-5, issuer 6-19,
    // model 20-21. The other readers rely on the same offsets.
    return RetirarPrefixoChave(chave).mid(20, 2);
}

int ExtrairUFChave(const QString& chave)
{
    return ParaInteiro(RetirarPrefixoChave(chave).left(2));
}

int ExtrairSerieChave(const QString& chave)
{
    const QString c = RetirarPrefixoChave(chave);
    // Model 59 has its own layout after the model: nine digits here instead of a three-digit
    // series, no emission type, and a six-digit code at 37.
    if (c.mid(20, 2) == QLatin1String("59"))
        return ParaInteiro(c.mid(22, 9));
    return ParaInteiro(c.mid(22, 3));
}

int ExtrairTipoEmissaoChave(const QString& chave)
{
    const QString c = RetirarPrefixoChave(chave);
    if (c.mid(20, 2) == QLatin1String("59"))
        return 0;
    return ParaInteiro(c.mid(34, 1));
}

int ExtrairCodigoChave(const QString& chave)
{
    const QString c = RetirarPrefixoChave(chave);
    const QString modelo = c.mid(20, 2);
    if (modelo == QLatin1String("59"))
        return ParaInteiro(c.mid(37, 6));
    // In these models position 35 holds the separate digit that MontarChaveAcesso takes as
    // digitoSite, so the code is one digit shorter and starts at 36.
    if (modelo == QLatin1String("62") || modelo == QLatin1String("66") || modelo == QLatin1String("99"))
        return ParaInteiro(c.mid(36, 7));
    return ParaInteiro(c.mid(35, 8));
}

int ExtrairDigitoChave(const QString& chave)
{
    return ParaInteiro(RetirarPrefixoChave(chave).right(1));
}

QString ExtrairCNPJCPFChave(const QString& chave)
{
    // The key has no flag saying which kind of document it holds, so the choice between CPF and
    // CNPJ follows from the model, the series and the emission type. A model 55 key with series
    // 920 and emission type 1 gives the CPF, while series 1 gives the CNPJ.
    const QString c = RetirarPrefixoChave(chave);
    const QString cnpj = c.mid(6, 14);
    const QString cpf = c.mid(9, 11);
    const QString modelo = c.mid(20, 2);
    const int serie = ParaInteiro(c.mid(22, 3));
    const int tpEmis = ParaInteiro(c.mid(34, 1));
    if (modelo == QLatin1String("55") || modelo == QLatin1String("65")) {
        if (tpEmis == 3)
            return c.mid(29, 1) == QLatin1String("2") ? cpf : cnpj;
        return (serie >= 910 && serie <= 969) ? cpf : cnpj;
    }
    if (modelo == QLatin1String("57"))
        return tpEmis == 3 ? cpf : cnpj;
    if (modelo == QLatin1String("58"))
        return (serie >= 920 && serie <= 969) ? cpf : cnpj;
    return cnpj;
}

bool ChaveAcessoValida(const QString& chave)
{
    // A prefix is accepted, but what follows must be exactly 44 characters. The length test comes
    // first, so every later read by position finds its full field.
    const QString c = RetirarPrefixoChave(chave);
    if (c.size() != 44)
        return false;
    int dv = 0;
    if (!CalcularDVChave(c.left(43), dv) || c.right(1) != QString::number(dv))
        return false;
    if (!CodigoUFValido(ExtrairUFChave(c)))
        return false;
    if (!AAMMValido(c.mid(2, 4)))
        return false;
    const QString emitente = ExtrairCNPJCPFChave(c);
    // The length tells which kind was picked: ExtrairCNPJCPFChave returns 11 characters for a CPF
    // and 14 for a CNPJ.
    return emitente.size() == 11 ? CPFValido(emitente) : CNPJValido(emitente);
}

QString FormatarChaveAcesso(const QString& chave)
{
    const QString c = RetirarPrefixoChave(chave);
    QString r;
    for (qsizetype i = 0; i < c.size(); i += 4)
        r += c.mid(i, 4) + QLatin1Char(' ');
    return r.trimmed();
}

// ---------------------------------------------------------------------------
// Números

QString FormatarNumeroDFe(const QString& numero)
{
    // "1234" becomes "000.001.234"; text longer than nine characters keeps its first nine.
    const QString n = numero.size() > 9 ? numero.left(9) : numero.rightJustified(9, QLatin1Char('0'));
    return n.left(3) + QLatin1Char('.') + n.mid(3, 3) + QLatin1Char('.') + n.mid(6, 3);
}

QString AjustarNumeroEndereco(bool ajustar, const QString& numero)
{
    const QString n = numero.trimmed();
    // Only pure numbers are padded, to at least three digits: "5" becomes "005", while "12A" and
    // an empty text are returned merely trimmed.
    if (!ajustar || !TextoSoDigitos(n))
        return n;
    if (n.size() == 1)
        return QStringLiteral("00") + n;
    if (n.size() == 2)
        return QStringLiteral("0") + n;
    return n;
}

// ---------------------------------------------------------------------------
// Checagens

bool CodigoUFValido(int codigo)
{
    // 90 and 91 are accepted on top of the IBGE state codes.
    return codigo == 90 || codigo == 91 || CodigosIBGEUF().contains(codigo);
}

bool UFValida(const QString& uf)
{
    return uf == QLatin1String("EX") || SiglaUFValida(uf);
}

bool AAMMValido(const QString& aamm)
{
    if (aamm.size() != 4 || !TextoSoDigitos(aamm))
        return false;
    const int mes = aamm.mid(2, 2).toInt();
    return mes >= 1 && mes <= 12;
}

bool CNPJValido(const QString& cnpj) { return CNPJEhValido(cnpj); }
bool CPFValido(const QString& cpf) { return CPFEhValido(cpf); }
bool CNPJCPFValido(const QString& documento) { return CNPJouCPFEhValido(documento); }
bool IEValida(const QString& ie, const QString& uf) { return IEEhValida(ie, uf); }

bool TextoSoDigitos(const QString& texto)
{
    // Empty text counts as not numeric. Callers depend on this, for it spares them a separate test
    // before they convert.
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (!EhDigito(c))
            return false;
    return true;
}

bool CodigoMunicipioValido(int codigo)
{
    if (codigo == 9999999)
        return true;
    // These codes do not follow the check digit rule. When the first six digits match one of them,
    // the whole code must match as well: 2201919 passes and 2201911 is refused.
    static const QString excecoes = QStringLiteral("|2201919|2202251|2201988|2611533|3117836|3152131|4305871|5203939|5203962|");
    const QString t = QString::number(codigo);
    if (excecoes.contains(QLatin1Char('|') + t.left(6)))
        return excecoes.contains(QLatin1Char('|') + t + QLatin1Char('|'));
    if (t.size() != 7 || !CodigoUFValido(t.left(2).toInt()) || t.mid(2, 4) == QLatin1String("0000"))
        return false;
    // For 3550308 the products are 3, 10, 5, 0, 3 and 0. Adding their digits gives 3+1+5+0+3+0 =
    // 12, so the check digit is 10 - 2 = 8, as in the code. The last weight is 0 to leave the
    // check digit out of its own sum.
    static const int pesos[] = {1, 2, 1, 2, 1, 2, 0};
    int soma = 0;
    for (int i = 0; i < 7; ++i) {
        const int p = (t.at(i).unicode() - '0') * pesos[i];
        soma += p / 10 + p % 10;
    }
    const int resto = soma % 10;
    const int dv = resto == 0 ? 0 : 10 - resto;
    return dv == t.at(6).unicode() - '0';
}

int CodigoPaisValido(int codigo)
{
    static const QString aceitos = QStringLiteral(
        "|9946|0132|7560|0175|0230|0370|0400|0418|0434|0477|0531|0590|0639|0647|0655|0698|0728|0736|0779|0809"
        "|9950|0817|0833|0850|0876|0884|2291|0906|0973|0990|0981|1015|1058|1082|1112|0310|1155|1198|1279|1457"
        "|1414|1490|1511|1546|1376|1538|7889|1589|1600|1635|5118|7412|1651|1694|1732|1775|8885|1830|1872|1902"
        "|1937|1961|1988|1953|1996|2003|2321|7838|2356|2402|6874|2445|2399|2437|2470|2461|2453|2496|2518|7544"
        "|2534|2550|2593|8702|2674|2712|1619|2755|2810|2852|2895|2917|2933|2976|3018|3050|3093|3131|3174|1504"
        "|3379|3255|3298|3344|3310|3417|3450|3514|3557|3573|3611|3654|3727|3697|3751|3794|3832|3867|3913|3999"
        "|1508|3964|4030|4111|4200|4235|4260|4278|4316|4340|4383|4405|4421|4456|4472|4499|4502|4525|4553|4588"
        "|4618|4642|4677|3595|4723|4740|4766|4774|4855|4880|4885|4936|0930|4995|4901|5053|4944|4952|4979|4985"
        "|5010|5070|5088|5177|5215|5258|5282|5312|5355|5380|5428|5487|5568|9970|5665|5738|5754|5780|5800|5452"
        "|5762|5860|5894|5932|5991|6033|6114|6076|9903|6238|6254|6289|6408|6475|6602|6700|6750|6769|6858|6781"
        "|6777|6904|6912|6971|7102|7153|6955|6980|6998|0699|7005|7200|7056|7285|7358|7370|7315|7447|7480|7501"
        "|7595|7600|7641|7676|7706|7722|7765|7803|7919|7820|7951|8001|8109|8052|8150|8206|8230|8249|8273|8281"
        "|8311|8338|8451|8478|5517|8486|8508|8583|8630|8664|8737|8907|6653|8958|");
    // There are three results: 1 for a listed code, 0 for an unlisted code whose check digit is
    // right, and -1 for a wrong one. Callers must not treat the result as a bool, since -1 would
    // count as true.
    if (codigo < 0 || codigo > 9999)
        return -1;
    const QString t = QString::number(codigo).rightJustified(4, QLatin1Char('0'));
    if (aceitos.contains(QLatin1Char('|') + t + QLatin1Char('|')))
        return 1;
    const auto d = [&](int i) { return t.at(i).unicode() - '0'; };
    // For 1058 the sum is 4*1 + 3*0 + 2*5 = 14, the remainder is 3, and the expected last digit is
    // 11 - 3 = 8. Remainders 0 and 1 would give 11 and 10, which are not digits, so they are
    // matched with 0.
    const int resto = (4 * d(0) + 3 * d(1) + 2 * d(2)) % 11;
    if (resto < 2 && d(3) == 0)
        return 0;
    return d(3) == 11 - resto ? 0 : -1;
}

bool InscricaoSUFRAMAValida(const QString& inscricao)
{
    const QString d = SomenteDigitos(inscricao);
    if (d.size() < 9)
        return false;
    static const int pesos[] = {9, 8, 7, 6, 5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (d.at(i).unicode() - '0') * pesos[i];
    // "10000000" sums to 9, so the ninth digit must be 2. Results 10 and 11 become 0. Digits after
    // the ninth are not looked at.
    int dv = 11 - soma % 11;
    if (dv > 9)
        dv = 0;
    return dv == d.at(8).unicode() - '0';
}

bool NumeroDrawbackValido(const QString& numero)
{
    QString d = SomenteDigitos(numero);
    // With 11 digits the year is taken to have four, and its first two are dropped: 2024...
    // becomes 24... and then follows the nine-digit rule.
    if (d.size() == 11)
        d = d.mid(2);
    if (d.size() != 9)
        return false;
    // The result depends on the system date, so a number accepted today can be refused in a later
    // year.
    if (DistanciaAno(d.left(2).toInt(), AnoAtualDoisDigitos()) > 2)
        return false;
    return Modulo11(d.left(8), 2, 9) == d.at(8).unicode() - '0';
}

bool NumeroRegistroExportacaoValido(const QString& numero)
{
    // The field is optional: empty or twelve zeros means that no number was given, and that is
    // valid.
    if (numero.isEmpty() || numero == QLatin1String("000000000000"))
        return true;
    if (numero.size() != 12 || !TextoSoDigitos(numero))
        return false;
    if (DistanciaAno(numero.left(2).toInt(), AnoAtualDoisDigitos()) > 1)
        return false;
    const int seq = numero.mid(9, 3).toInt();
    return seq >= 1 && seq <= 999;
}

bool NumeroRECOPIValido(const QString& numero)
{
    const QString d = SomenteDigitos(numero);
    if (d.size() != 20)
        return false;
    // There are two check digits, and the second one also covers the first. The top weights equal
    // the lengths, so the weights never start again within the number.
    if (Modulo11(d.left(18), 1, 18) != d.at(18).unicode() - '0')
        return false;
    return Modulo11(d.left(19), 1, 19) == d.at(19).unicode() - '0';
}

bool CodigoNVEValido(const QString& nve)
{
    if (nve.size() != 6)
        return false;
    // The format is two unaccented letters followed by four digits, such as "AB0001".
    for (int i = 0; i < 2; ++i) {
        const QChar c = nve.at(i);
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    return TextoSoDigitos(nve.mid(2));
}

bool ItemListaServicoValido(int item)
{
    // Built once, on the first call. Items are written as group * 100 + subitem, so 1401 is 14.01,
    // and gaps such as 714 and 715 are refused. The bars on both sides stop a short number from
    // matching part of a longer one.
    static const QString itens = [] {
        const int faixas[][2] = {{101, 108}, {201, 201}, {302, 305}, {401, 423}, {501, 509}, {601, 605},
            {701, 713}, {716, 722}, {801, 802}, {901, 903}, {1001, 1010}, {1101, 1104}, {1201, 1217},
            {1302, 1305}, {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706}, {1708, 1724}, {1801, 1801},
            {1901, 1901}, {2001, 2003}, {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401}, {2501, 2504},
            {2601, 2601}, {2701, 2701}, {2801, 2801}, {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201},
            {3301, 3301}, {3401, 3401}, {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901},
            {4001, 4001}};
        QString t = QStringLiteral("|");
        for (const auto& f : faixas)
            for (int i = f[0]; i <= f[1]; ++i)
                t += QString::number(i) + QLatin1Char('|');
        return t;
    }();
    return itens.contains(QLatin1Char('|') + QString::number(item) + QLatin1Char('|'));
}

bool ModeloNFReferenciadaValido(int modelo, double versao)
{
    // The small margin lets a version that came out of arithmetic just below 4.0 still count as
    // 4.0.
    if (versao < 4.0 - 1e-9)
        return modelo == 1;
    return modelo == 1 || modelo == 2;
}

// ---------------------------------------------------------------------------
// Tabela do IBGE

namespace {

// Sem acentos e em maiúsculas, para comparar nomes de municípios.
QString ChaveNome(const QString& nome)
{
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // drops the mark: "São Paulo" becomes "SAO PAULO".
    const QString decomposto = nome.trimmed().normalized(QString::NormalizationForm_D);
    QString r;
    r.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r.toUpper();
}

QList<TDoxCidade> LerArquivoIBGE(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EDoxDFeException(QStringLiteral("Não foi possível ler o arquivo de municípios do IBGE: %1").arg(arquivo));
    QList<TDoxCidade> cidades;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.isEmpty())
            continue;
        // The separator is chosen line by line, and a tab wins over a semicolon when both occur.
        const QChar sep = linha.contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(';');
        const QStringList campos = linha.split(sep);
        if (campos.size() < 2)
            continue;
        bool ok = false;
        const int codigo = campos.at(0).trimmed().toInt(&ok);
        if (!ok || codigo < 1000000 || codigo > 9999999)
            continue;   // cabeçalho ou linha inválida
        TDoxCidade c;
        c.CodMunicipio = codigo;
        c.Municipio = campos.at(1).trimmed();
        // The first two of the seven digits are the state: 3550308 / 100000 = 35.
        c.CodUF = codigo / 100000;
        c.UF = CodigoIBGEParaUF(c.CodUF);
        cidades << c;
    }
    return cidades;
}

} // namespace

QString TDoxIBGE::CacheArquivo() const
{
    std::lock_guard trava(m_trava);
    return m_arquivo;
}

void TDoxIBGE::SetCacheArquivo(const QString& arquivo)
{
    std::lock_guard trava(m_trava);
    m_arquivo = arquivo;
}

void TDoxIBGE::DefinirTabela(const QList<TDoxCidade>& cidades)
{
    std::lock_guard trava(m_trava);
    m_tabela = cidades;
    for (auto& c : m_tabela) {
        // Fills only what the caller left out, deriving the state from the municipality code.
        if (c.CodUF == 0)
            c.CodUF = c.CodMunicipio / 100000;
        if (c.UF.isEmpty())
            c.UF = CodigoIBGEParaUF(c.CodUF);
    }
    // From here on the file is ignored until LimparTabela is called, even if its path changes.
    m_fornecida = true;
    m_arquivoCarregado.clear();
}

void TDoxIBGE::LimparTabela()
{
    std::lock_guard trava(m_trava);
    m_tabela.clear();
    m_fornecida = false;
    m_arquivoCarregado.clear();
}

void TDoxIBGE::GarantirCarregada()
{
    // Takes no lock itself: the caller must already hold m_trava, as both searches do.
    if (m_fornecida)
        return;
    if (!m_arquivoCarregado.isEmpty() && m_arquivoCarregado == m_arquivo)
        return;
    // The path is recorded only after a successful read. If reading throws, the old table and its
    // path still belong together, and the next search tries again.
    m_tabela = LerArquivoIBGE(m_arquivo);
    m_arquivoCarregado = m_arquivo;
}

int TDoxIBGE::BuscarPorCodigo(int codigo)
{
    std::lock_guard trava(m_trava);
    // Cleared before loading, so a failed read does not leave the matches of an earlier search
    // behind.
    m_resultado.clear();
    GarantirCarregada();
    for (const auto& c : m_tabela)
        if (c.CodMunicipio == codigo)
            m_resultado << c;
    return int(m_resultado.size());
}

int TDoxIBGE::BuscarPorNome(const QString& nome, const QString& uf)
{
    std::lock_guard trava(m_trava);
    m_resultado.clear();
    GarantirCarregada();
    const QString chave = ChaveNome(nome);
    const QString sigla = uf.trimmed().toUpper();
    // An empty state searches the whole country, where the same name can occur more than once; all
    // matches are kept, in table order.
    for (const auto& c : m_tabela)
        if ((sigla.isEmpty() || c.UF == sigla) && ChaveNome(c.Municipio) == chave)
            m_resultado << c;
    return int(m_resultado.size());
}

TDoxIBGE& CarregarTabelaIBGE(const QString& pasta)
{
    static TDoxIBGE ibge;
    // Only the folder is replaced; a file name set earlier through SetCacheArquivo is kept.
    // Nothing is read here, since loading waits for the first search, so a missing file shows up
    // there.
    const QString nomeAtual = QFileInfo(ibge.CacheArquivo()).fileName();
    const QString nome = nomeAtual.isEmpty() ? QStringLiteral("DoxIBGE.txt") : nomeAtual;
    const QString base = pasta.isEmpty() ? PastaPrograma() : NormalizaSeparadores(pasta);
    ibge.SetCacheArquivo(QDir(base).filePath(nome));
    return ibge;
}

QString BuscarMunicipioPorCodigo(int codigo, QString& uf, const QString& pasta, bool gerarExcecao)
{
    // A code whose first two digits are no state is rejected without touching the file. In that
    // case, and whenever nothing is found, uf keeps its value.
    if (!CodigoUFValido(QString::number(codigo).left(2).toInt()))
        return QString();
    try {
        TDoxIBGE& ibge = CarregarTabelaIBGE(pasta);
        if (ibge.BuscarPorCodigo(codigo) > 0) {
            const TDoxCidade c = ibge.Cidades().first();
            uf = c.UF;
            return c.Municipio;
        }
    } catch (const std::exception& e) {
        if (gerarExcecao)
            throw EDoxDFeException(QString::fromUtf8(e.what()));
    }
    return QString();
}

int BuscarCodigoMunicipio(const QString& municipio, const QString& uf, const QString& pasta)
{
    try {
        TDoxIBGE& ibge = CarregarTabelaIBGE(pasta);
        if (ibge.BuscarPorNome(municipio, uf) > 0)
            return ibge.Cidades().first().CodMunicipio;
    } catch (const std::exception&) {
    }
    // 0 stands both for a name that was not found and for a table that could not be read.
    return 0;
}

// ---------------------------------------------------------------------------
// Outras

QString CalcularHashCSRT(const QString& csrt, const QString& chave)
{
    // The order is part of the result: first the CSRT, then the key without its prefix. The Base64
    // text encodes the 20 raw bytes of the hash, not their hexadecimal form, and so has 28
    // characters.
    const QByteArray dados = (csrt + RetirarPrefixoChave(chave)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha1).toBase64());
}

QString ExtrairElementoComNameSpace(const QString& xml, const QString& nome, const QString& nameSpace)
{
    static const QRegularExpression reDeclaracao(QStringLiteral("^\\s*<\\?xml[^>]*\\?>"));
    const QRegularExpressionMatch md = reDeclaracao.match(xml);
    const QString declaracao = md.hasMatch() ? md.captured(0).trimmed() : QString();

    QString resultado;
    // An element that already declares a namespace right after its name is copied as it stands,
    // and the nameSpace argument is not used.
    const QString abre = QLatin1Char('<') + nome + QStringLiteral(" xmlns");
    const QString fecha = QStringLiteral("</") + nome + QLatin1Char('>');
    const qsizetype ini = xml.indexOf(abre);
    const qsizetype fim = ini >= 0 ? xml.indexOf(fecha, ini + abre.size()) : -1;
    if (ini >= 0 && fim >= 0) {
        resultado = abre + xml.mid(ini + abre.size(), fim - ini - abre.size()) + fecha;
    } else {
        // Otherwise the element is found in any letter case and with or without a prefix, then
        // rebuilt with the given namespace. Only its content is carried over, not the attributes
        // of its opening tag. The name is escaped so that a dot in it is taken literally.
        const QString n = QRegularExpression::escape(nome);
        const QRegularExpression re(
            QStringLiteral("<(?:[\\w.-]+:)?%1(?:\\s[^>]*)?>(.*?)</(?:[\\w.-]+:)?%1\\s*>").arg(n),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(xml);
        if (m.hasMatch() && !m.captured(1).isEmpty())
            resultado = QLatin1Char('<') + nome + QStringLiteral(" xmlns=\"") + nameSpace + QStringLiteral("\">")
                + m.captured(1) + fecha;
    }
    // The declaration is put back only when something was found, so an empty result still means
    // that the element is absent.
    if (!resultado.isEmpty())
        resultado = declaracao + resultado;
    return resultado;
}

bool XmlPossuiAssinatura(const QString& xml)
{
    // sem a cópia em minúsculas do documento inteiro
    return xml.contains(QLatin1String("<signature"), Qt::CaseInsensitive);
}

QString RetirarDeclaracaoXml(const QString& xml)
{
    // A byte order mark or blanks may stand before the declaration. They are removed together with
    // it, but text without a declaration, or with one that is never closed, is returned unchanged.
    int i = 0;
    while (i < xml.size() && (xml.at(i).isSpace() || xml.at(i) == QChar(0xFEFF))) ++i;
    if (xml.mid(i, 5) != QLatin1String("<?xml")) return xml;
    const qsizetype fim = xml.indexOf(QStringLiteral("?>"), i);
    return fim < 0 ? xml : xml.mid(fim + 2);
}

QString ConverteXMLtoUTF8(const QString& xml)
{
    // Only the first 50 characters are examined, enough for a usual declaration, so "encoding"
    // further down in the document has no influence.
    const QString inicio = xml.left(50).toLower();
    const int p = inicio.indexOf(QStringLiteral("encoding"));
    if (p >= 0 && inicio.indexOf(QStringLiteral("utf-8"), p) > p) return xml;
    QString corpo = xml;
    int i = 0;
    while (i < corpo.size() && corpo.at(i).isSpace()) ++i;
    if (corpo.mid(i, 5) == QLatin1String("<?xml")) {
        const int fim = corpo.indexOf(QStringLiteral("?>"), i);
        if (fim >= 0) corpo = corpo.mid(fim + 2);
    }
    // Only the declaration changes, since a QString is already Unicode. The caller must still
    // write the text as UTF-8 for it to be true.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + corpo;
}

void AjustarMunicipioUFDFe(int& cMun, QString& xMun, QString& UF, int cPais, bool normatizar,
    const QString& pastaMunicipios)
{
    // A country left at 0 counts as 1058. Any other country overwrites all three fields, even when
    // normatizar is false.
    if (cPais == 0) cPais = 1058;
    if (cPais != 1058) {
        cMun = 9999999;
        xMun = QStringLiteral("EXTERIOR");
        UF = QStringLiteral("EX");
    }
    if (!normatizar) return;
    // Falha na leitura da tabela: fica o que havia; a conferência do código
    // do município aponta o problema.
    try {
        // Fills in whichever of code and name is missing from the other one. The placeholders for
        // abroad are skipped, as the table has no entry for them.
        if (cMun == 0 && xMun != QLatin1String("EXTERIOR"))
            cMun = BuscarCodigoMunicipio(xMun, UF, pastaMunicipios);
        else if (xMun.trimmed().isEmpty() && cMun != 9999999)
            xMun = BuscarMunicipioPorCodigo(cMun, UF, pastaMunicipios);
    } catch (const std::exception&) {
    }
}

bool DataHoraPreenchidaDFe(const QDateTime& dataHora)
{
    // 30 December 1899 is day zero of Delphi's TDateTime, so a date field that was never set shows
    // up as that day.
    return dataHora.isValid() && dataHora.date() != QDate(1899, 12, 30);
}

bool LerDeslocamentoUTC(const QString& texto, int& segundos)
{
    // Accepts "-03:00", "-0300" and "-3", which all give -10800. The sign is required.
    static const QRegularExpression re(QStringLiteral("^([+-])(\\d{1,2})(?::?(\\d{2}))?$"));
    const auto m = re.match(texto.trimmed());
    if (!m.hasMatch()) return false;
    const int horas = m.captured(2).toInt();
    const int minutos = m.capturedLength(3) ? m.captured(3).toInt() : 0;
    if (minutos > 59) return false;
    const int total = (horas * 60 + minutos) * 60 * (m.captured(1) == QLatin1String("-") ? -1 : 1);
    // The accepted range is -12:00 to +14:00. On each failure segundos keeps the caller's value.
    if (total < -12 * 3600 || total > 14 * 3600) return false;
    segundos = total;
    return true;
}

QDateTime DataHoraNoFusoUF(const QDateTime& dataHora, int cUF, const TTimeZoneConf& conf)
{
    if (!dataHora.isValid()) return dataHora;
    int segundos = 0;
    // The configured offset is used only in manual mode and when its text can be read. Otherwise
    // the state's offset for that very date applies, so the date has to be passed along.
    if (conf.ModoDeteccao != TTimeZoneModoDeteccao::tzManual || !LerDeslocamentoUTC(conf.TimeZoneStr, segundos))
        segundos = DeslocamentoUTCdaUFSegundos(CodigoIBGEParaUF(cUF), dataHora);
    // The instant stays the same; only the clock reading and the offset change.
    return dataHora.toOffsetFromUtc(segundos);
}

QDateTime DataHoraNoFusoUF(const QDateTime& dataHora, int cUF)
{
    return DataHoraNoFusoUF(dataHora, cUF, TimeZoneConfProcesso());
}

QDateTime AgoraNoFusoUF(int cUF)
{
    return DataHoraNoFusoUF(QDateTime::currentDateTimeUtc(), cUF);
}

QString DataHoraComFusoUF(const QDateTime& dataHora, int cUF, const TTimeZoneConf& conf)
{
    // A date that was not filled in gives empty text, so that no 1899 date reaches the output.
    if (!DataHoraPreenchidaDFe(dataHora)) return QString();
    const QDateTime noEstado = DataHoraNoFusoUF(dataHora, cUF, conf);
    return noEstado.toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss"))
        + FormatarDeslocamentoUTC(noEstado.offsetFromUtc());
}

QString DataHoraComFusoUF(const QDateTime& dataHora, int cUF)
{
    return DataHoraComFusoUF(dataHora, cUF, TimeZoneConfProcesso());
}
