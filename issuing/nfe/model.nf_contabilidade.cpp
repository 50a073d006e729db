/*
 * Lists and packs one month of fiscal documents for the accounting side and keeps a log of what
 * was sent. The functions in Contabilidade are the reusable part: they supply the month filter,
 * the gap lines and the file writing, with tables and columns passed in as arguments. The main
 * path is gravaArquivos, which loads the voided number ranges, walks the notes in series and
 * number order, writes the stored XMLs and builds a semicolon-separated report. The remaining log
 * methods work on NF_CONTABILIDADE: registra adds a row, ultimoEnvio and get read it, and
 * marcaAvisado takes it off the pending notices. Database work runs on a TQuorDB local to each
 * call, and exceptions go to Falha.
 */
#include "issuing/nfe/model.nf_contabilidade.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

using namespace NFComum;

namespace Contabilidade {

// Reports the numbers strictly between anterior and atual and returns how many there are, whatever
// number of lines was used. From 10 to 14 it calls linha for 11, 12 and 13 and returns 3; an equal
// or lower atual gives 0 and no line. The caller owns listadas, which carries the lines already
// spent on the series from one gap to the next.
qint64 ListaLacunas(int anterior, int atual, int& listadas, const std::function<void(int primeiro, int ultimo)>& linha)
{
    // The 64-bit subtraction cannot overflow. Past this test atual is at least anterior + 2, so
    // the anterior + 1 below fits in an int as well.
    if (atual - qint64(anterior) <= 1) return 0;
    int falta = anterior + 1;
    for (; falta < atual && listadas < MaximoLacunasPorSerie; ++falta, ++listadas) linha(falta, falta);
    // Once the limit is spent, the rest of the gap goes out as one interval. That line does not
    // raise listadas, so each later gap of the series takes a single line.
    if (falta < atual) linha(falta, atual - 1);
    return qint64(atual) - anterior - 1;
}

QString NumeroDaLacuna(int primeiro, int ultimo)
{
    return primeiro == ultimo ? QString::number(primeiro) : QStringLiteral("%1 a %2").arg(primeiro).arg(ultimo);
}

// The count includes both ends: 11 to 13 reads as 3 numbers.
QString StatusDaLacuna(int primeiro, int ultimo)
{
    if (primeiro == ultimo) return QStringLiteral("NUMERO SEM REGISTRO NO SISTEMA");
    return QStringLiteral("NUMEROS SEM REGISTRO NO SISTEMA (%1 NUMEROS)").arg(qint64(ultimo) - primeiro + 1);
}

// Stops at the largest int instead of wrapping to a negative total when one very high number opens
// a huge gap.
int SomaLacunas(int total, qint64 mais)
{
    return int(std::min<qint64>(qint64(total) + mais, std::numeric_limits<int>::max()));
}

// Compares each document with the one before it, so the calls must come ordered by series and then
// by number. The first document of a series only sets the starting point: 100 and 103 in series 1
// followed by 7 in series 2 report 101 and 102, and nothing below 7.
void TLacunas::Segue(const QString& serie, int numero, int& faltam,
                     const std::function<void(int primeiro, int ultimo)>& linha)
{
    // Um por linha até o limite da série; depois, o intervalo.
    if (!m_primeiro && serie != m_serie) m_listadas = 0;
    // A previous number of zero or less is no base for counting; without this test, 0 followed by
    // 500 would report 499 missing numbers.
    if (!m_primeiro && serie == m_serie && m_numero > 0)
        faltam = SomaLacunas(faltam, ListaLacunas(m_numero, numero, m_listadas, linha));
    m_primeiro = false;
    m_serie = serie;
    m_numero = numero;
}

// The SQL must already hold both :MES and :ANO, either through CondicaoMes or written out as in
// the NF_EVENTOS query.
void PoeMes(TQuorQuery& q, const QDate& periodo)
{
    q.ParamByName(QStringLiteral("MES")).SetInteger(periodo.month());
    q.ParamByName(QStringLiteral("ANO")).SetInteger(periodo.year());
}

// Both lines start with AND, so they have to follow an existing WHERE condition. A document
// without an issue date belongs to the month it was registered in. The prefix is the table alias
// with its dot, as in the query that joins CLIENTES, and stays empty when there is a single table.
QStringList CondicaoMes(const QString& prefixo)
{
    const QString data = QStringLiteral("COALESCE(") + prefixo + QStringLiteral("DATA_EMISSAO, ") + prefixo +
                         QStringLiteral("DATA_CADASTRO)");
    return {QStringLiteral("  AND EXTRACT(MONTH FROM ") + data + QStringLiteral(") = :MES"),
            QStringLiteral("  AND EXTRACT(YEAR  FROM ") + data + QStringLiteral(") = :ANO")};
}

// Keeps free text inside its report column: a semicolon would shift the columns after it and a
// line break would split the row. A CR LF pair becomes two spaces.
QString Campo(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(';'), QLatin1Char(','));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// False covers a file that does not open, a short write and a failed flush. A file of the same
// name is replaced, so packing the same period again into one folder overwrites the earlier copy.
bool GravaTexto(const QString& caminho, const QString& texto)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray dados = texto.toUtf8();
    // O que ficou no buffer também conta: um disco cheio aparece aqui.
    return f.write(dados) == dados.size() && f.flush();
}

// Lists the month's documents that still wait for an outcome or for their authorised file. The
// arguments tabela, colunaNumero and rejeitado are joined into the SQL text instead of being
// bound, so they must be fixed words of the program, and rejeitado cannot contain an apostrophe.
void Pendencias(QStandardItemModel& dados, const QString& tabela, const QString& colunaNumero, int modelo,
                const QDate& periodo, const QString& rejeitado, const QString& classe, const QString& frase)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT ") + colunaNumero + QStringLiteral(", SERIE, SITUACAO,"));
        q.AddSQL(QStringLiteral("       COALESCE(DATA_EMISSAO, DATA_CADASTRO) AS DATA,"));
        // A CASE over literals of different lengths can come back padded to the longest one; TRIM
        // removes those blanks from the list.
        q.AddSQL(QStringLiteral("       TRIM(CASE SITUACAO"));
        q.AddSQL(QStringLiteral("              WHEN 0 THEN 'Rascunho'"));
        q.AddSQL(QStringLiteral("              WHEN 1 THEN 'Transmitindo'"));
        q.AddSQL(QStringLiteral("              WHEN 3 THEN '") + rejeitado + QStringLiteral("'"));
        // autorizado na SEFAZ com outro conteúdo: o arquivo autorizado falta
        q.AddSQL(QStringLiteral("              WHEN 7 THEN 'Autorizado na SEFAZ com outro conteúdo (falta o XML "
                                "autorizado)'"));
        q.AddSQL(QStringLiteral("              ELSE '-'"));
        q.AddSQL(QStringLiteral("            END) AS STATUS"));
        q.AddSQL(QStringLiteral("FROM ") + tabela);
        q.AddSQL(QStringLiteral("WHERE MODELO = :MODELO"));
        for (const QString& l : CondicaoMes(QString())) q.AddSQL(l);
        q.AddSQL(QStringLiteral("  AND SITUACAO IN (0, 1, 3, 7)"));
        q.AddSQL(QStringLiteral("ORDER BY ") + colunaNumero);
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        PoeMes(q, periodo);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, classe, QStringLiteral("pendencias"), __LINE__, frase, e);
    }
}

} // namespace Contabilidade

namespace {

const QString ClasseNFContabilidadeModel = QStringLiteral("TNFContabilidadeModel");

using Contabilidade::Campo;
using Contabilidade::GravaTexto;
using Contabilidade::PoeMes;

// Has no fields, so no call depends on an earlier one through the object; what lasts between calls
// is in the database.
class TNFContabilidadeModel final : public INFContabilidadeModel {
public:
    void pendencias(QStandardItemModel& dados, int modelo, const QDate& periodo) override;
    int gravaArquivos(int modelo, const QString& pasta, const QDate& periodo, QStringList& linhas, int& semXML,
                      int& lacunas) override;
    bool ultimoEnvio(int modelo, const QDate& periodo, QDateTime& dataHora) override;
    void registra(int modelo, int qtd, const QDate& periodo, bool possui, bool automatico, bool avisado, int meio,
                  const QString& destino) override;
    void pendentesDeAviso(QStandardItemModel& dados) override;
    void marcaAvisado(int id) override;
    void get(QStandardItemModel& dados, const QDate& inicio, const QDate& fim) override;
    void excluir(int id) override;
};

void TNFContabilidadeModel::pendencias(QStandardItemModel& dados, int modelo, const QDate& periodo)
{
    Contabilidade::Pendencias(dados, QStringLiteral("NF"), QStringLiteral("NNF"), modelo, periodo,
                              QStringLiteral("Rejeitada"), ClasseNFContabilidadeModel,
                              QStringLiteral("Erro ao listar as NFs pendentes do período!"));
}

// Writes the month's XMLs of the model into pasta and fills linhas with the report, header first
// and total last. The return value counts notes plus voided ranges, one per range however many
// numbers it spans; gaps are counted only in lacunas. An exception part way leaves the files
// already written in the folder.
int TNFContabilidadeModel::gravaArquivos(int modelo, const QString& pasta, const QDate& periodo, QStringList& linhas,
                                         int& semXML, int& lacunas)
{
    // The outputs start clean because the code below appends to linhas and adds to the caller's
    // counters.
    linhas.clear();
    semXML = 0;
    lacunas = 0;
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        // Numeração inutilizada sem NF na lista (quem a tomou saiu antes de
        // gravar a nota): a faixa está na chave do evento, modelo, série,
        // primeiro e último número.
        struct TFaixa {
            // Both de and ate belong to the range.
            int serie, de, ate;
            QDate data;
            QString xml;
        };
        std::vector<TFaixa> faixas;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT CHAVE, DATA_HORA, XML FROM NF_EVENTOS"));
        // A null ID_NF separates these events from the voidings tied to a note, which come in
        // through the XML_INUT subquery, so the two queries do not report the same event.
        q.AddSQL(QStringLiteral("WHERE ID_NF IS NULL AND TIPO = 3"));
        q.AddSQL(QStringLiteral("  AND EXTRACT(MONTH FROM DATA_HORA) = :MES AND EXTRACT(YEAR FROM DATA_HORA) = :ANO"));
        q.AddSQL(QStringLiteral("ORDER BY ID"));
        PoeMes(q, periodo);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString f = q.FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
            // The key has a fixed layout of 2 digits for the model, 3 for the series and 9 each
            // for the first and last numbers, 23 in all. For example, 55001000000120000000125 is
            // model 55, series 1, numbers 120 to 125.
            if (f.size() != 23 || f.left(2).toInt() != modelo) continue;
            const TFaixa faixa{f.mid(2, 3).toInt(), f.mid(5, 9).toInt(), f.mid(14, 9).toInt(),
                               q.FieldByName(QStringLiteral("DATA_HORA")).AsDateTime().date(),
                               q.FieldByName(QStringLiteral("XML")).AsString()};
            // Text that is not a number converts to 0, so this test also drops a range with
            // unreadable limits.
            if (faixa.de > 0 && faixa.ate >= faixa.de) faixas.push_back(faixa);
        }
        // The same query object runs the notes next, so the ranges have to be in memory by now.
        q.Close();
        // The gap code below moves one cursor forward through the ranges, which works only if
        // those of a series come in ascending order of first number.
        std::sort(faixas.begin(), faixas.end(),
                  [](const TFaixa& a, const TFaixa& b) { return std::tie(a.serie, a.de) < std::tie(b.serie, b.de); });
        // Quantos números de [primeiro, ultimo] da série já estão inutilizados sem NF.
        auto inutilizadosEm = [&faixas](int serie, int primeiro, int ultimo) {
            // Only the overlap counts: a range of 8 to 12 against the numbers 10 to 20 adds 12 -
            // 10 + 1 = 3.
            qint64 n = 0;
            for (const TFaixa& f : faixas)
                if (f.serie == serie && f.de <= ultimo && f.ate >= primeiro)
                    n += qint64(std::min(f.ate, ultimo)) - std::max(f.de, primeiro) + 1;
            return n;
        };
        // Segue counts the missing numbers whether voided or not; the voided ones collect here and
        // are taken back out after the loop.
        qint64 inutilizadosNaLacuna = 0;

        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT N.NNF, N.SERIE, N.CHAVE, N.SITUACAO, N.TPNF, N.NATOP,"));
        q.AddSQL(QStringLiteral("       COALESCE(N.DATA_EMISSAO, N.DATA_CADASTRO) AS DATA,"));
        q.AddSQL(QStringLiteral("       COALESCE(N.VNF, 0) AS VNF,"));
        // The name written on the note wins, and a blank or null one falls back to the client's
        // record. The LEFT JOIN keeps notes that have no client.
        q.AddSQL(QStringLiteral("       COALESCE(NULLIF(TRIM(N.DEST_XNOME), ''), C.RAZAO) AS DESTINATARIO,"));
        q.AddSQL(QStringLiteral("       COALESCE(NULLIF(TRIM(N.DEST_CNPJCPF), ''), C.CNPJ, C.CPF) AS DOC,"));
        q.AddSQL(QStringLiteral("       N.DEST_XMUN, N.DEST_UF, N.XML, N.XML_CANCELADO,"));
        // Um número inutilizado duas vezes tem dois eventos: uma linha só, com o mais novo.
        q.AddSQL(QStringLiteral("       (SELECT FIRST 1 E.XML FROM NF_EVENTOS E"));
        q.AddSQL(QStringLiteral("         WHERE E.ID_NF = N.ID AND E.TIPO = 3 ORDER BY E.ID DESC) AS XML_INUT"));
        q.AddSQL(QStringLiteral("FROM NF N"));
        q.AddSQL(QStringLiteral("LEFT JOIN CLIENTES C ON C.ID = N.ID_CLIENTE"));
        q.AddSQL(QStringLiteral("WHERE N.MODELO = :MODELO"));
        for (const QString& l : Contabilidade::CondicaoMes(QStringLiteral("N."))) q.AddSQL(l);
        q.AddSQL(QStringLiteral("  AND N.SITUACAO IN (2, 4, 5, 6, 7)"));
        q.AddSQL(QStringLiteral("ORDER BY N.SERIE, N.NNF"));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        PoeMes(q, periodo);
        q.Open();

        linhas << QStringLiteral("Numero;Serie;Data;Operacao;Natureza da operacao;Destinatario;CNPJ / CPF;Municipio;"
                                 "UF;Total da NF;Status;Chave");
        const QDir dir(pasta);
        int n = 0;
        Currency totalAutorizado;
        Contabilidade::TLacunas sequencia;
        for (; !q.Eof(); q.Next()) {
            auto texto = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
            const int nnf = q.FieldByName(QStringLiteral("NNF")).AsInteger();
            const QString serie = texto("SERIE").trimmed();
            const int situacao = q.FieldByName(QStringLiteral("SITUACAO")).AsInteger();
            const QString chave = Tools->LimpaDoc(texto("CHAVE"));
            const QString xml = texto("XML");
            const QString xmlCancelado = texto("XML_CANCELADO");
            const QString xmlInut = texto("XML_INUT");
            ++n;

            // Números sem registro entre dois documentos da mesma série.
            // A parte inutilizada sem NF sai nas linhas das faixas, no fim.
            sequencia.Segue(serie, nnf, lacunas, [&](int primeiro, int ultimo) {
                // The ranges hold the series as a number, so the text is converted first and 001
                // matches 1.
                const int valorSerie = serie.toInt();
                // The cursor de is the first number not yet accounted for. For an interval of 10
                // to 20 with voided ranges 12 to 14 and 18 to 20, lines go out for 10 to 11 and 15
                // to 17, and de goes from 10 to 15 and then to 0.
                int de = primeiro;
                for (const TFaixa& f : faixas) {
                    if (f.serie != valorSerie || f.ate < de || f.de > ultimo) continue;
                    if (f.de > de)
                        linhas << QStringLiteral("%1;%2;;;;;;;;;%3;")
                                      .arg(Contabilidade::NumeroDaLacuna(de, f.de - 1), serie,
                                           Contabilidade::StatusDaLacuna(de, f.de - 1));
                    if (f.ate >= ultimo) {
                        // Zero marks the interval as covered up to its end, so the closing line
                        // after the loop is skipped.
                        de = 0;
                        break;
                    }
                    de = std::max(de, f.ate + 1);
                }
                // Measured over the whole interval because Segue adds the whole interval to
                // lacunas. In the example of 10 to 20, 11 numbers go in and 6 are taken back,
                // leaving 5.
                inutilizadosNaLacuna += inutilizadosEm(valorSerie, primeiro, ultimo);
                if (de > 0 && de <= ultimo)
                    linhas << QStringLiteral("%1;%2;;;;;;;;;%3;")
                                  .arg(Contabilidade::NumeroDaLacuna(de, ultimo), serie,
                                       Contabilidade::StatusDaLacuna(de, ultimo));
            });

            QString status;
            // The query lets through only 2, 4, 5, 6 and 7, so the default branch stands for 6.
            switch (situacao) {
            case 2: status = QStringLiteral("AUTORIZADA"); break;
            case 4: status = QStringLiteral("CANCELADA"); break;
            case 5: status = QStringLiteral("DENEGADA"); break;
            case 7: status = QStringLiteral("AUTORIZADA NA SEFAZ COM OUTRO CONTEUDO - FALTA O XML AUTORIZADO"); break;
            default: status = QStringLiteral("INUTILIZADA"); break;
            }
            // A autorizada com outro conteúdo: o XML daqui não é o autorizado
            // e não vai no pacote; o valor dela não é o autorizado.
            const bool outroConteudo = situacao == 7;
            // Situation 7 adds to semXML even when the note holds an XML, while a voiding without
            // its XML changes only the status text.
            if (outroConteudo) {
                ++semXML;
            } else if (situacao == 6) {
                if (xmlInut.trimmed().isEmpty()) {
                    status += QStringLiteral(" - SEM O XML DA INUTILIZACAO");
                } else if (!GravaTexto(dir.filePath(QStringLiteral("inutilizacao_%1_%2.xml").arg(serie).arg(nnf)),
                                       xmlInut)) {
                    // Ends the whole run: the catch at the bottom receives it and hands it to
                    // Falha.
                    throw EQuor(QStringLiteral("Não foi possível gravar o XML da inutilização %1.").arg(nnf));
                }
            } else {
                bool gravou = false;
                if (!chave.isEmpty()) {
                    // With the cancellation XML stored, a cancelled note yields only the
                    // _cancelada.xml file. Without it the note's own XML goes out under the
                    // -nfe.xml name and the status tells the reader what is missing.
                    if (situacao == 4 && !xmlCancelado.trimmed().isEmpty()) {
                        gravou = GravaTexto(dir.filePath(chave + QStringLiteral("_cancelada.xml")), xmlCancelado);
                    } else {
                        if (situacao == 4) status = QStringLiteral("CANCELADA (sem o XML do cancelamento)");
                        if (!xml.trimmed().isEmpty())
                            gravou = GravaTexto(dir.filePath(chave + QStringLiteral("-nfe.xml")), xml);
                    }
                } else if (situacao == 4 && xmlCancelado.trimmed().isEmpty()) {
                    // Without a key there is no file name to write to, so only the status is
                    // adjusted and the note counts in semXML below.
                    status = QStringLiteral("CANCELADA (sem o XML do cancelamento)");
                }
                if (!gravou) {
                    status += QStringLiteral(" - SEM XML GUARDADO");
                    ++semXML;
                }
            }
            // Cancelled and denied notes still show their value in the report column but stay out
            // of this sum, so the column can add up to more than the closing total.
            if (situacao == 2) totalAutorizado += q.FieldByName(QStringLiteral("VNF")).AsCurrency();

            const QDate data = q.FieldByName(QStringLiteral("DATA")).AsDate();
            const bool inutilizada = situacao == 6;
            QStringList c;
            // Twelve columns in the order of the header. Adding or moving one means changing the
            // header and the gap, range, blank and total lines too, since those place their values
            // by counting semicolons.
            c << QString::number(nnf) << serie
              << (data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString())
              << (inutilizada ? QString()
                              : (q.FieldByName(QStringLiteral("TPNF")).AsInteger() == 0 ? QStringLiteral("ENTRADA")
                                                                                       : QStringLiteral("SAIDA")))
              << (inutilizada ? QString() : Campo(texto("NATOP"))) << Campo(texto("DESTINATARIO"))
              << Tools->FormataCNPJCPF(texto("DOC").trimmed()) << Campo(texto("DEST_XMUN"))
              << Campo(texto("DEST_UF"))
              << (outroConteudo ? QString()
                                : q.FieldByName(QStringLiteral("VNF")).AsCurrency().ParaTextoFixo(2, QLatin1Char(',')))
              << status
              << chave;
            linhas << c.join(QLatin1Char(';'));
        }
        // The subtraction runs in 64 bits and stops at zero because lacunas is capped at the
        // largest int while the voided total is not.
        lacunas = int(std::max<qint64>(0, qint64(lacunas) - inutilizadosNaLacuna));
        // Each range gets its own line here, even when it lies in no gap, such as one after the
        // last note of the month. Series 1 from 120 to 125 is saved as inutilizacao_1_120_125.xml.
        for (const TFaixa& f : faixas) {
            ++n;
            QString status = QStringLiteral("INUTILIZADA");
            if (f.xml.trimmed().isEmpty()) {
                status += QStringLiteral(" - SEM O XML DA INUTILIZACAO");
            } else if (!GravaTexto(dir.filePath(QStringLiteral("inutilizacao_%1_%2_%3.xml").arg(f.serie).arg(f.de).arg(f.ate)),
                                   f.xml)) {
                throw EQuor(QStringLiteral("Não foi possível gravar o XML da inutilização %1 a %2.").arg(f.de).arg(f.ate));
            }
            linhas << QStringLiteral("%1;%2;%3;;;;;;;;%4;")
                          .arg(Contabilidade::NumeroDaLacuna(f.de, f.ate), QString::number(f.serie),
                               f.data.isValid() ? f.data.toString(QStringLiteral("dd/MM/yyyy")) : QString(), status);
        }
        // Eleven semicolons make a blank row of twelve columns.
        linhas << QString(11, QLatin1Char(';'));
        // Eight semicolons put the label in the ninth column and the amount in the tenth, under
        // the note totals.
        linhas << QStringLiteral(";;;;;;;;Total autorizado;%1;;").arg(totalAutorizado.ParaTextoFixo(2, QLatin1Char(',')));
        return n;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("gravaArquivos"), __LINE__, QStringLiteral("Erro ao separar os XMLs do período!"),
              e);
    }
}

// Answers whether the month was already sent for the model, and when it last was; on false,
// dataHora is left invalid.
bool TNFContabilidadeModel::ultimoEnvio(int modelo, const QDate& periodo, QDateTime& dataHora)
{
    dataHora = QDateTime();
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT MAX(DATA_HORA) AS DATA_HORA, COUNT(*) AS QTD FROM NF_CONTABILIDADE"));
        q.AddSQL(QStringLiteral("WHERE MODELO = :MODELO"));
        q.AddSQL(QStringLiteral("  AND EXTRACT(MONTH FROM PERIODO) = :MES AND EXTRACT(YEAR FROM PERIODO) = :ANO"));
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        PoeMes(q, periodo);
        q.Open();
        // An aggregate without GROUP BY returns a row even when nothing matches, with MAX null, so
        // the count is what shows that there was no sending.
        if (q.Eof() || q.FieldByName(QStringLiteral("QTD")).AsInteger() == 0) return false;
        dataHora = q.FieldByName(QStringLiteral("DATA_HORA")).AsDateTime();
        return true;
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("ultimoEnvio"), __LINE__,
              QStringLiteral("Erro ao consultar os envios para a contabilidade!"), e);
    }
}

void TNFContabilidadeModel::registra(int modelo, int qtd, const QDate& periodo, bool possui, bool automatico,
                                     bool avisado, int meio, const QString& destino)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("INSERT INTO NF_CONTABILIDADE"));
        q.AddSQL(QStringLiteral("  (PERIODO, MODELO, DATA_HORA, QTD, POSSUI, MEIO, DESTINO, AUTOMATICO, AVISADO)"));
        // The time comes from the database server, so sendings from different stations share one
        // clock and the MAX in ultimoEnvio can compare them.
        q.AddSQL(QStringLiteral("VALUES (:PERIODO, :MODELO, CURRENT_TIMESTAMP, :QTD, :POSSUI, :MEIO, :DESTINO,"));
        q.AddSQL(QStringLiteral("  :AUTOMATICO, :AVISADO)"));
        // Any day of the month serves, since ultimoEnvio compares only the month and year of
        // PERIODO.
        q.ParamByName(QStringLiteral("PERIODO")).SetDate(periodo);
        q.ParamByName(QStringLiteral("MODELO")).SetInteger(modelo);
        q.ParamByName(QStringLiteral("QTD")).SetInteger(qtd);
        q.ParamByName(QStringLiteral("POSSUI")).SetBoolean(possui);
        q.ParamByName(QStringLiteral("MEIO")).SetInteger(meio);
        // Only the first 255 characters are kept, so a longer destination is stored cut.
        q.ParamByName(QStringLiteral("DESTINO")).SetString(destino.left(255));
        q.ParamByName(QStringLiteral("AUTOMATICO")).SetBoolean(automatico);
        q.ParamByName(QStringLiteral("AVISADO")).SetBoolean(avisado);
        q.ExecSQL();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("registra"), __LINE__,
              QStringLiteral("Erro ao registrar o envio para a contabilidade!"), e);
    }
}

void TNFContabilidadeModel::pendentesDeAviso(QStandardItemModel& dados)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT ID, MODELO, COALESCE(POSSUI, FALSE) AS POSSUI"));
        q.AddSQL(QStringLiteral("FROM NF_CONTABILIDADE"));
        // A null AVISADO counts as not yet notified, so such a row stays in the list until
        // marcaAvisado sets it.
        q.AddSQL(QStringLiteral("WHERE COALESCE(AVISADO, FALSE) = FALSE"));
        q.AddSQL(QStringLiteral("ORDER BY ID"));
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("pendentesDeAviso"), __LINE__,
              QStringLiteral("Erro ao listar os envios pendentes de aviso!"), e);
    }
}

void TNFContabilidadeModel::marcaAvisado(int id)
{
    TQuorDB db;
    try {
        // Takes the row out of pendentesDeAviso. Repeating the call, or passing an ID that does
        // not exist, raises no error.
        db.Query.SetSQL(QStringLiteral("UPDATE NF_CONTABILIDADE SET AVISADO = TRUE WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("marcaAvisado"), __LINE__, QStringLiteral("Erro ao marcar o envio como avisado!"),
              e);
    }
}

void TNFContabilidadeModel::get(QStandardItemModel& dados, const QDate& inicio, const QDate& fim)
{
    TQuorDB db;
    try {
        TQuorQuery& q = db.Query;
        q.ClearSQL();
        q.AddSQL(QStringLiteral("SELECT ID, PERIODO, DATA_HORA, QTD, DESTINO, COALESCE(POSSUI, FALSE) AS POSSUI,"));
        // There is no model filter: the log mixes these document types, and a code outside the
        // list shows as a dash.
        q.AddSQL(QStringLiteral("       CASE MODELO WHEN 55 THEN 'NF-e' WHEN 65 THEN 'NFC-e' WHEN 57 THEN 'CT-e'"));
        q.AddSQL(QStringLiteral("                   WHEN 67 THEN 'CT-e OS' ELSE '-' END AS MODELO_DESCR,"));
        q.AddSQL(QStringLiteral("       CASE MEIO WHEN 1 THEN 'E-mail' WHEN 2 THEN 'Arquivo' ELSE '-' END AS MEIO_DESCR,"));
        // A null AUTOMATICO is shown as a manual sending.
        q.AddSQL(QStringLiteral("       CASE WHEN COALESCE(AUTOMATICO, FALSE) THEN 'Automático' ELSE 'Manual' END AS ORIGEM"));
        q.AddSQL(QStringLiteral("FROM NF_CONTABILIDADE"));
        // The filter uses the day of sending, not the period sent. Without the cast, an end date
        // of the 31st would mean midnight, and a sending at 15:00 that day would drop out of the
        // list.
        q.AddSQL(QStringLiteral("WHERE CAST(DATA_HORA AS DATE) BETWEEN :INICIO AND :FIM"));
        q.AddSQL(QStringLiteral("ORDER BY DATA_HORA DESC, MODELO"));
        q.ParamByName(QStringLiteral("INICIO")).SetDate(inicio);
        q.ParamByName(QStringLiteral("FIM")).SetDate(fim);
        q.Open();
        ListaCadastro::CopiaParaDados(q, dados);
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("get"), __LINE__, QStringLiteral("Erro ao listar os envios para a contabilidade!"),
              e);
    }
}

void TNFContabilidadeModel::excluir(int id)
{
    TQuorDB db;
    try {
        // Removes the log row alone, not the notes or the files. If it was the only one for its
        // model and month, ultimoEnvio answers false again.
        db.Query.SetSQL(QStringLiteral("DELETE FROM NF_CONTABILIDADE WHERE ID = :ID"));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.ExecSQL();
        db.Conexao.Commit();
    } catch (const std::exception& e) {
        Falha(db, ClasseNFContabilidadeModel, QStringLiteral("excluir"), __LINE__, QStringLiteral("Erro ao excluir o registro de envio!"), e);
    }
}

} // namespace

// Callers get the model through its interface, since the class is local to this source; each call
// builds a new object.
std::shared_ptr<INFContabilidadeModel> NovoNFContabilidadeModel()
{
    return std::make_shared<TNFContabilidadeModel>();
}
