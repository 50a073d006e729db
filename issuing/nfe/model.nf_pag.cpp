/*
 * Stores, removes and lists three kinds of rows that hang from an invoice: payments (NF_PAG),
 * volumes (NF_VOL) and duplicatas (NF_DUP). Additions check their input before opening a
 * connection and then insert inside GravaNaNFEmEdicao; removal of a single row goes through
 * RemoveLinha, which starts from the row's own ID. Listings share Lista, which reads on its own
 * connection or, when Leitura is set, on the caller's. The free functions at the end reuse these
 * same pieces for callers that already hold an open transaction.
 */
#include "issuing/nfe/model.nf_pag.h"

#include "data/QuorCodigosVenda.h"
#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorComandos.h"
#include "data/QuorDB.h"
#include "issuing/nfe/model.nf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>

#include <optional>

using namespace NFComum;

namespace {

// Blank text is stored as NULL; anything else goes in as received, with its outer spaces.
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.trimmed().isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// Lista de um filho da nota no conjunto do chamador; na transação do db dado
// (quem lê várias partes da nota de uma vez) ou numa conexão própria.
void Lista(TQuorDB* leitura, QStandardItemModel& dados, int idNF, const QString& sql, const QString& classe,
           const QString& frase)
{
    // The connection is only created when the caller gave none. It is declared outside the try so
    // that it still exists when the catch hands db to Falha.
    std::optional<TQuorDB> propria;
    TQuorDB& db = leitura ? *leitura : propria.emplace();
    try {
        db.Query.SetSQL(sql);
        db.Query.ParamByName(QStringLiteral("IDNF")).SetInteger(idNF);
        db.Query.Open();
        ListaCadastro::CopiaParaDados(db.Query, dados);
    } catch (const std::exception& e) {
        Falha(db, classe, QStringLiteral("get"), __LINE__, frase, e);
    }
}

// Apaga uma linha de uma tabela filha (nome constante) pelo ID, com a nota
// presa na mesma transação.
bool RemoveLinha(const QString& tabela, int id, const QString& classe, const QString& frase)
{
    // Declared before the try because the catch needs it. No value is returned after Falha, so the
    // function counts on that call not coming back.
    TQuorDB db;
    try {
        // Only the child's ID is known here, so the invoice has to be found from the table and
        // that ID before the delete runs.
        return GravaNaNFPeloFilho(db, tabela, id, [&](TTransacao&, int) {
            // A table name cannot be a query parameter, so it is concatenated; this is why callers
            // must pass a constant and never text typed by a user.
            db.Query.SetSQL(QStringLiteral("DELETE FROM ") + tabela + QStringLiteral(" WHERE ID = :ID"));
            db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
            db.Query.ExecSQL();
            return true;
        });
    } catch (const std::exception& e) {
        Falha(db, classe, QStringLiteral("remove"), __LINE__, frase, e);
    }
}

// ---------------------------------------------------------------------------

const QString ClassePag = QStringLiteral("TNFPagModel");

// Conferências do pagamento novo (avisa na recusa); a forma SEM PAGAMENTO vai com valor 0.
bool PagamentoValido(int idNF, int tPag, Currency& vPag)
{
    const QString m = QStringLiteral("adiciona");
    if (idNF <= 0) {
        AvisoNF(ClassePag, m, __LINE__, QStringLiteral("Informe a NF do pagamento!"));
        return false;
    }
    if (tPag <= 0) {
        AvisoNF(ClassePag, m, __LINE__, QStringLiteral("Informe a forma de pagamento!"));
        return false;
    }
    // vPag is a reference, so the zero set here is what the caller goes on to store: 50.00 sent
    // with this form is recorded as 0.00. For the other forms, zero or less is refused.
    if (tPag == FormasPagamento::SemPagamento) {
        vPag = Currency();
    } else if (vPag <= Currency()) {
        AvisoNF(ClassePag, m, __LINE__, QStringLiteral("Informe um valor de pagamento maior que zero!"));
        return false;
    }
    return true;
}

// Grava o pagamento na transação aberta do db (não confirma); lança no erro.
void GravaPagamento(TQuorDB& db, int idNF, int tPag, int tBand, Currency vPag, Currency vTroco, const QString& xPag,
                    const QString& cAut, const QString& cnpjCredenc)
{
    // Parameters and execution must go through the q returned by ComandoSQL, since that is the
    // command that holds this INSERT; db.Query is only handed over as an argument.
    TQuorQuery& q = ComandoSQL(db,
                               QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, XPAG, VPAG, TBAND, CAUT, CNPJ_CREDENC, VTROCO)\n"
                                              "VALUES (:ID_NF, :TPAG, :XPAG, :VPAG, :TBAND, :CAUT, :CNPJ_CREDENC, :VTROCO)"),
                               db.Query);
    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
    q.ParamByName(QStringLiteral("TPAG")).SetInteger(tPag);
    TextoOuNulo(q, QStringLiteral("XPAG"), xPag);
    // Currency carries four decimal places, so the amount is cut to cents by rounding before it is
    // stored.
    q.ParamByName(QStringLiteral("VPAG")).SetCurrency(vPag.ArredondaCasas(2));
    // Zero or a negative number means no card brand and is stored as NULL; the listing still shows
    // the payment, with BANDEIRA empty.
    if (tBand > 0) q.ParamByName(QStringLiteral("TBAND")).SetInteger(tBand);
    else q.ParamByName(QStringLiteral("TBAND")).Clear();
    TextoOuNulo(q, QStringLiteral("CAUT"), cAut);
    TextoOuNulo(q, QStringLiteral("CNPJ_CREDENC"), cnpjCredenc);
    q.ParamByName(QStringLiteral("VTROCO")).SetCurrency(vTroco.ArredondaCasas(2));
    q.ExecSQL();
}

// Payments of an invoice. Leitura affects get alone: adiciona and remove open their own connection
// and transaction even when it is set.
class TNFPagModel final : public INFPagModel {
public:
    // Conexão do chamador para get (nula: a própria).
    TQuorDB* Leitura = nullptr;

    bool remove(int id) override
    {
        if (id <= 0) {
            AvisoNF(ClassePag, QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o pagamento a remover!"));
            return false;
        }
        return RemoveLinha(QStringLiteral("NF_PAG"), id, ClassePag, QStringLiteral("Erro ao remover o pagamento da NF!"));
    }

    void get(QStandardItemModel& dados, int idNF) override
    {
        // SEQ is computed at each reading and shifts when an earlier payment is removed, so remove
        // needs the ID column instead. The LEFT JOINs keep payments whose form or brand has no row
        // in the lookup tables.
        Lista(Leitura, dados, idNF,
              QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY P.ID) AS SEQ,\n"
                             "       P.ID, P.TPAG, F.DESCR AS FORMA, P.XPAG, P.VPAG,\n"
                             "       P.TBAND, B.DESCR AS BANDEIRA, P.CAUT, P.CNPJ_CREDENC, P.VTROCO\n"
                             "FROM NF_PAG P\n"
                             "LEFT JOIN FORMAS_PAGAMENTO F ON F.ID = P.TPAG\n"
                             "LEFT JOIN BANDEIRAS_CARTAO B ON B.ID = P.TBAND\n"
                             "WHERE P.ID_NF = :IDNF\n"
                             "ORDER BY P.ID"),
              ClassePag, QStringLiteral("Erro ao listar os pagamentos da NF!"));
    }

    bool adiciona(int idNF, int tPag, int tBand, Currency vPag, Currency vTroco, const QString& xPag,
                  const QString& cAut, const QString& cnpjCredenc) override
    {
        // This may change the local vPag, and the lambda captures it by reference, so the adjusted
        // value is the one inserted.
        if (!PagamentoValido(idNF, tPag, vPag)) return false;
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                GravaPagamento(db, idNF, tPag, tBand, vPag, vTroco, xPag, cAut, cnpjCredenc);
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClassePag, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao adicionar o pagamento à NF!"), e);
        }
    }
};

// ---------------------------------------------------------------------------

const QString ClasseVol = QStringLiteral("TNFVolModel");

// Volumes of an invoice, with the same split as the payments: Leitura is used by get, and writes
// have a connection of their own.
class TNFVolModel final : public INFVolModel {
public:
    // Conexão do chamador para get (nula: a própria).
    TQuorDB* Leitura = nullptr;

    bool adiciona(int idNF, int qVol, const QString& esp, const QString& marca, const QString& nVol, double pesoL,
                  double pesoB) override
    {
        const QString m = QStringLiteral("adiciona");
        if (idNF <= 0) {
            AvisoNF(ClasseVol, m, __LINE__, QStringLiteral("Informe a NF do volume!"));
            return false;
        }
        // Refused only when every field is empty. A gross weight of 12.5 with quantity 0 is
        // accepted, and QVOL is then stored as NULL.
        if (qVol <= 0 && pesoL <= 0 && pesoB <= 0 && esp.trimmed().isEmpty() && marca.trimmed().isEmpty() &&
            nVol.trimmed().isEmpty()) {
            AvisoNF(ClasseVol, m, __LINE__, QStringLiteral("Informe ao menos um dado do volume!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                q.SetSQL(QStringLiteral("INSERT INTO NF_VOL (ID_NF, QVOL, ESP, MARCA, NVOL, PESOL, PESOB)\n"
                                        "VALUES (:ID_NF, :QVOL, :ESP, :MARCA, :NVOL, :PESOL, :PESOB)"));
                q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                // Quantity and weights that are not positive are stored as NULL, so a value that
                // was not given is distinguishable from a real number.
                if (qVol > 0)
                    q.ParamByName(QStringLiteral("QVOL")).SetInteger(qVol);
                else
                    q.ParamByName(QStringLiteral("QVOL")).Clear();
                TextoOuNulo(q, QStringLiteral("ESP"), esp);
                TextoOuNulo(q, QStringLiteral("MARCA"), marca);
                TextoOuNulo(q, QStringLiteral("NVOL"), nVol);
                if (pesoL > 0)
                    q.ParamByName(QStringLiteral("PESOL")).SetDouble(pesoL);
                else
                    q.ParamByName(QStringLiteral("PESOL")).Clear();
                if (pesoB > 0)
                    q.ParamByName(QStringLiteral("PESOB")).SetDouble(pesoB);
                else
                    q.ParamByName(QStringLiteral("PESOB")).Clear();
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseVol, m, __LINE__, QStringLiteral("Erro ao adicionar o volume à NF!"), e);
        }
    }

    bool remove(int id) override
    {
        if (id <= 0) {
            AvisoNF(ClasseVol, QStringLiteral("remove"), __LINE__, QStringLiteral("Informe o volume a remover!"));
            return false;
        }
        return RemoveLinha(QStringLiteral("NF_VOL"), id, ClasseVol, QStringLiteral("Erro ao remover o volume da NF!"));
    }

    void get(QStandardItemModel& dados, int idNF) override
    {
        Lista(Leitura, dados, idNF,
              QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY V.ID) AS SEQ,\n"
                             "       V.ID, V.QVOL, V.ESP, V.MARCA, V.NVOL, V.PESOL, V.PESOB\n"
                             "FROM NF_VOL V\n"
                             "WHERE V.ID_NF = :IDNF\n"
                             "ORDER BY V.ID"),
              ClasseVol, QStringLiteral("Erro ao listar os volumes da NF!"));
    }
};

// ---------------------------------------------------------------------------

const QString ClasseDup = QStringLiteral("TNFDupModel");
// Shared by adiciona and gera, so a duplicata typed by hand and a generated one fill the same
// columns.
const QString SqlInsereDup = QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, DVENC, VDUP)\n"
                                            "VALUES (:ID_NF, :NDUP, :DVENC, :VDUP)");

// Duplicatas of an invoice. adiciona appends one to those that exist, while gera replaces the
// whole set.
class TNFDupModel final : public INFDupModel {
public:
    // Conexão do chamador para get (nula: a própria).
    TQuorDB* Leitura = nullptr;

    bool adiciona(int idNF, const QString& nDup, const QDate& dVenc, Currency vDup) override
    {
        const QString m = QStringLiteral("adiciona");
        if (idNF <= 0) {
            AvisoNF(ClasseDup, m, __LINE__, QStringLiteral("Informe a NF da duplicata!"));
            return false;
        }
        if (nDup.trimmed().isEmpty()) {
            AvisoNF(ClasseDup, m, __LINE__, QStringLiteral("Informe o número da duplicata!"));
            return false;
        }
        if (!dVenc.isValid()) {
            AvisoNF(ClasseDup, m, __LINE__, QStringLiteral("Informe o vencimento da duplicata!"));
            return false;
        }
        if (vDup <= Currency()) {
            AvisoNF(ClasseDup, m, __LINE__, QStringLiteral("Informe o valor da duplicata!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                q.SetSQL(SqlInsereDup);
                q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                // The check above trims only a temporary copy, so the number is trimmed again here
                // for storage.
                q.ParamByName(QStringLiteral("NDUP")).SetString(nDup.trimmed());
                q.ParamByName(QStringLiteral("DVENC")).SetDate(dVenc);
                q.ParamByName(QStringLiteral("VDUP")).SetCurrency(vDup.ArredondaCasas(2));
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDup, m, __LINE__, QStringLiteral("Erro ao adicionar a duplicata à NF!"), e);
        }
    }

    bool remove(int id) override
    {
        if (id <= 0) {
            AvisoNF(ClasseDup, QStringLiteral("remove"), __LINE__, QStringLiteral("Informe a duplicata a remover!"));
            return false;
        }
        return RemoveLinha(QStringLiteral("NF_DUP"), id, ClasseDup, QStringLiteral("Erro ao remover a duplicata da NF!"));
    }

    bool removeTodas(int idNF) override
    {
        // An invalid invoice ID returns false with no warning to the user, unlike in adiciona and
        // remove.
        if (idNF <= 0) return false;
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                // Deleting nothing is not an error: an invoice without duplicatas also ends in
                // true from this lambda.
                db.Query.SetSQL(QStringLiteral("DELETE FROM NF_DUP WHERE ID_NF = :ID_NF"));
                db.Query.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                db.Query.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDup, QStringLiteral("removeTodas"), __LINE__,
                  QStringLiteral("Erro ao limpar as duplicatas da NF!"), e);
        }
    }

    bool gera(int idNF, int quantidade, Currency valor, const QDate& primeiroVencimento) override
    {
        const QString m = QStringLiteral("gera");
        // These two refusals are silent; a caller that wants a message must check the arguments
        // first.
        if (idNF <= 0 || quantidade < 1) return false;
        if (valor <= Currency()) {
            AvisoNF(ClasseDup, m, __LINE__, QStringLiteral("A NF não tem valor a parcelar!"));
            return false;
        }
        // The split is worked out before anything is deleted, so a value too small for the
        // quantity leaves the existing duplicatas untouched.
        const QList<int64_t> parcelas = ParcelasEmCentavos(valor, quantidade);
        if (parcelas.isEmpty()) {
            AvisoNF(ClasseDup, m, __LINE__,
                    QStringLiteral("Valor insuficiente para a quantidade de duplicatas informada!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNaNFEmEdicao(db, idNF, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                // The old set is deleted in the same transaction that inserts the new one, so the
                // two steps stand or fall together.
                q.SetSQL(QStringLiteral("DELETE FROM NF_DUP WHERE ID_NF = :ID_NF"));
                q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                q.ExecSQL();
                // The same query object served the DELETE, so its SQL can only be replaced after
                // that has run. It is set once, and the loop just changes the parameters.
                q.SetSQL(SqlInsereDup);
                // i starts at 1 because it is also the printed number, padded to at least three
                // digits: 001, 002, 003. The list of instalments is zero-based, hence parcelas[i -
                // 1].
                for (int i = 1; i <= quantidade; ++i) {
                    q.ParamByName(QStringLiteral("ID_NF")).SetInteger(idNF);
                    q.ParamByName(QStringLiteral("NDUP"))
                        .SetString(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
                    // Months are counted from the first due date, not from the previous one. From
                    // 31 January the next dates are the last day of February and then 31 March;
                    // adding month by month would stay at the shorter day.
                    q.ParamByName(QStringLiteral("DVENC")).SetDate(primeiroVencimento.addMonths(i - 1));
                    // Instalments are in cents and the raw Currency value is in ten-thousandths,
                    // so 3334 cents become 333400, which is 33.34.
                    q.ParamByName(QStringLiteral("VDUP")).SetCurrency(Currency::DeBruto(parcelas[i - 1] * 100));
                    q.ExecSQL();
                }
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseDup, m, __LINE__, QStringLiteral("Erro ao gerar as duplicatas da NF!"), e);
        }
    }

    void get(QStandardItemModel& dados, int idNF) override
    {
        // SEQ uses the same order as the rows, due date and then ID, so a duplicata added later
        // with an earlier due date moves to the front.
        Lista(Leitura, dados, idNF,
              QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY D.DVENC, D.ID) AS SEQ,\n"
                             "       D.ID, D.NDUP, D.DVENC, D.VDUP\n"
                             "FROM NF_DUP D\n"
                             "WHERE D.ID_NF = :IDNF\n"
                             "ORDER BY D.DVENC, D.ID"),
              ClasseDup, QStringLiteral("Erro ao listar as duplicatas da NF!"));
    }
};

} // namespace

// Applies the same checks and the same INSERT as the model's adiciona, but on the caller's
// transaction: it neither confirms nor goes through GravaNaNFEmEdicao, so both remain with the
// caller. False means the payment was refused and the warning already given. CAUT and CNPJ_CREDENC
// are stored as NULL.
bool AdicionaPagamentoNFNaTransacao(TQuorDB& db, int idNF, int tPag, int tBand, Currency vPag, Currency vTroco,
                                    const QString& xPag)
{
    if (!PagamentoValido(idNF, tPag, vPag)) return false;
    try {
        GravaPagamento(db, idNF, tPag, tBand, vPag, vTroco, xPag, QString(), QString());
    } catch (const std::exception& e) {
        FalhaNaTransacao(ClassePag, QStringLiteral("adiciona"), __LINE__, QStringLiteral("Erro ao adicionar o pagamento à NF!"), e);
    }
    return true;
}

// Splits a value into whole cents whose sum is exactly the rounded value, with the leftover cents
// going to the first instalments. 100.00 in 3 gives base 3333 and leftover 1, so 3334, 3333 and
// 3333. The list has exactly quantidade entries, or is empty when the split is impossible.
QList<int64_t> ParcelasEmCentavos(Currency valor, int quantidade)
{
    if (quantidade < 1) return {};
    // Centavos: décimos de milésimo / 100, a metade exata para o par.
    const int64_t bruto = valor.Bruto();
    int64_t centavos = bruto / 100;
    const int64_t resto = bruto % 100;
    // A remainder of exactly 50 only moves an odd number of cents: 10.0150 becomes 10.02, while
    // 10.0050 stays at 10.00. The remainder takes the sign of the dividend in C++, so negative
    // values need the second branch.
    if (resto > 50 || (resto == 50 && (centavos % 2) != 0)) ++centavos;
    else if (resto < -50 || (resto == -50 && (centavos % 2) != 0)) --centavos;
    const int64_t base = centavos / quantidade;
    const int64_t sobra = centavos - base * quantidade;
    // Each instalment must be worth at least one cent: 0.02 in 3 gives base 0 and an empty list.
    // Negative values also end here or with base 0.
    if (base <= 0) return {};
    QList<int64_t> parcelas;
    for (int i = 0; i < quantidade; ++i) parcelas << base + (i < sobra ? 1 : 0);
    return parcelas;
}

// Pointing Leitura at the caller's connection makes get read in its transaction, so the payments
// are seen in the same state as the other parts of the invoice read there.
void PagamentosDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF)
{
    TNFPagModel m;
    m.Leitura = &db;
    m.get(dados, idNF);
}

// Same arrangement for the volumes; the model lives only for this call and does not own db.
void VolumesDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF)
{
    TNFVolModel m;
    m.Leitura = &db;
    m.get(dados, idNF);
}

// Same arrangement for the duplicatas, in order of due date.
void DuplicatasDaNF(TQuorDB& db, QStandardItemModel& dados, int idNF)
{
    TNFDupModel m;
    m.Leitura = &db;
    m.get(dados, idNF);
}

// Models created here have Leitura null, so each listing opens its own connection.
std::shared_ptr<INFPagModel> NovoNFPagModel() { return std::make_shared<TNFPagModel>(); }
std::shared_ptr<INFVolModel> NovoNFVolModel() { return std::make_shared<TNFVolModel>(); }
std::shared_ptr<INFDupModel> NovoNFDupModel() { return std::make_shared<TNFDupModel>(); }
