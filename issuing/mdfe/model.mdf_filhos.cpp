/*
 * Keeps the child rows of an MDF-e manifest: loading towns, route states, drivers, trailers,
 * unloading towns, insurances and the endorsements under each insurance. An insert checks its
 * arguments first, then enters one of the GravaNoMDFe helpers with a callback that counts existing
 * rows and writes the new one, so the limit, the duplicate test and the INSERT share one
 * transaction. Removal goes through RemoveLinha and listing through Lista, so each model supplies
 * little more than table names, SQL and messages. Endorsements hang from an insurance row and not
 * from the manifest, so their insurance must be saved first and its id passed on.
 */
#include "issuing/mdfe/model.mdf_filhos.h"

#include "data/QuorCore.h"
#include "data/QuorTypes.h"
#include "data/QuorDB.h"
#include "issuing/documento/model.documento_comum.h"
#include "issuing/mdfe/model.mdf.h"
#include "issuing/nfe/model.nf_comum.h"
#include "issuing/nfe/ponte.fiscal.h"
#include "masterdata/model.cliente_fornecedor_comum.h"

#include <QStandardItemModel>
#include <QStringList>

using NFComum::Falha;

namespace {

// Limites do leiaute 3.00 por manifesto (averbações: por seguro).
constexpr int LimiteCarrega = 50;
// Each limit is also written as a plain number in the refusal message of the matching adiciona, so
// a change here needs the same change in that text.
constexpr int LimitePercurso = 25;
constexpr int LimiteCondutor = 10;
constexpr int LimiteReboque = 3;
constexpr int LimiteDescarga = 1000;
constexpr int LimiteSeguro = 990;
constexpr int LimiteAverbacao = 990;

// The line number comes in as an argument because __LINE__ expands where it is written: taken
// inside this function it would give the same number for every warning.
void Aviso(const QString& classe, const QString& metodo, int linha, const QString& mensagem)
{
    NFComum::AvisoNF(classe, metodo, linha, mensagem);
}

using DocumentoComum::PoeSQL;

// Stores an empty optional text as NULL, so a column left blank has one representation and not a
// mix of NULL and empty strings. The test is isEmpty, not a trim: a value made only of blanks
// would be stored, so callers trim or clean the text beforehand.
void TextoOuNulo(TQuorQuery& q, const QString& nome, const QString& valor)
{
    if (valor.isEmpty()) q.ParamByName(nome).Clear();
    else q.ParamByName(nome).SetString(valor);
}

// Contagem (T, D) já montada e com os parâmetros: avisa o limite (primeiro)
// ou a repetição, com a transação do escopo já desfeita (nenhum aviso com
// o manifesto preso); true quando a linha pode ser gravada.
bool ConfereContagem(TTransacao& transacao, TQuorQuery& q, const QString& classe, int limite,
                     const QString& msgLimite, const QString& msgRepetido)
{
    // An aggregate without GROUP BY gives exactly one row even when the parent has no children (T
    // = 0, D = 0), which is why the fields are read with no Eof test.
    q.Open();
    const int t = q.FieldByName(QStringLiteral("T")).AsInteger();
    const int d = q.FieldByName(QStringLiteral("D")).AsInteger();
    q.Close();
    // The query is closed and the transaction undone before the message goes out, so the manifest
    // is not held while the user reads it. This must stay ahead of both Aviso calls.
    if (t >= limite || d > 0) transacao.Desfaz();
    // The count is taken before the INSERT, hence >= and not >. With a limit of 3, T = 2 lets the
    // third row in and T = 3 refuses a fourth. When the list is full and the key is also repeated,
    // only this message appears.
    if (t >= limite) {
        Aviso(classe, QStringLiteral("adiciona"), __LINE__, msgLimite);
        return false;
    }
    if (d > 0) {
        Aviso(classe, QStringLiteral("adiciona"), __LINE__, msgRepetido);
        return false;
    }
    // On success the transaction is still open, and the caller goes on to write its row in it.
    return true;
}

// Contagem padrão dos filhos do manifesto: total e quantos já têm a chave.
QStringList SqlContagem(const QString& coluna, const QString& tabela, const QString& pai = QStringLiteral("ID_MDFE"))
{
    // The column name doubles as the parameter name, and arg replaces both %1 marks. For CPF the
    // second line becomes COUNT(CASE WHEN CPF = :CPF THEN 1 END) D: the CASE yields NULL for other
    // drivers and COUNT skips NULLs, so four drivers with one match give T = 4, D = 1. Callers
    // must bind both the key and the parent column. The names go straight into the SQL text, so
    // pass only fixed identifiers, never user input.
    return {QStringLiteral("SELECT COUNT(ID) T,"),
            QStringLiteral("       COUNT(CASE WHEN %1 = :%1 THEN 1 END) D").arg(coluna),
            QStringLiteral("FROM ") + tabela, QStringLiteral("WHERE %1 = :%1").arg(pai)};
}

// Remoção comum: id, trava de edição pela linha (filha ou neta), DELETE e confirmação.
bool RemoveLinha(const QString& classe, const QString& tabela, int id, const QString& msgId, const QString& frase,
                 const QString& pai = QString(), const QString& campoPai = QString())
{
    // Ids start at 1 in these models, so zero or a negative id means nothing was selected and no
    // database work is started.
    if (id < 1) {
        Aviso(classe, QStringLiteral("remove"), __LINE__, msgId);
        return false;
    }
    // ApagaLinha hands over the write step as grava, and this callback decides how the owning
    // manifest is reached. With pai empty, the row is a direct child and is looked up by its own
    // id. Otherwise campoPai in tabela points to a row of pai, which leads to the manifest. A
    // grandchild table passed without pai would take the wrong path, since it has no manifest
    // column.
    return DocumentoComum::ApagaLinha(classe, tabela, id, frase, [&](TQuorDB& db, const auto& grava) {
        return pai.isEmpty() ? GravaNoMDFePeloFilho(db, tabela, id, grava)
                             : GravaNoMDFePelaNeta(db, tabela, pai, campoPai, id, grava);
    });
}

// Lista comum: SELECT com um parâmetro inteiro, copiado para o conjunto de dados.
const auto Lista = DocumentoComum::ListaLinhas;

bool CodigoMunicipioValido(int codigo)
{
    // Checks only that the code has seven digits: 3550308 passes, 999999 and 10000000 do not.
    // Whether a town with that code exists is not tested.
    return codigo >= 1000000 && codigo <= 9999999;
}

// ---------------------------------------------------------------------------
// Municípios de carregamento

const QString ClasseCarrega = QStringLiteral("TMDFCarregaModel");

// Loading towns, at most 50 per manifest and identified by town code. The name is stored next to
// the code but takes no part in the duplicate test, so a second spelling of the same town is still
// refused.
class TMDFCarregaModel final : public IMDFCarregaModel {
public:
    // Returns true when the row was written and false after a warning about the input, the limit
    // or a duplicate. Database errors take the other way out, through Falha.
    bool adiciona(int idMDFe, int codigo, const QString& nome) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idMDFe < 1) {
            Aviso(ClasseCarrega, metodo, __LINE__, QStringLiteral("Informe o MDF-e do município de carregamento!"));
            return false;
        }
        if (!CodigoMunicipioValido(codigo)) {
            Aviso(ClasseCarrega, metodo, __LINE__, QStringLiteral("Informe o município de carregamento!"));
            return false;
        }
        // Measured on the trimmed text so that blanks do not count as a name. There is no upper
        // check here: the length of 60 is given to LimpaTexto when the name is stored.
        if (nome.trimmed().size() < 2) {
            Aviso(ClasseCarrega, metodo, __LINE__, QStringLiteral("Informe o nome do município de carregamento!"));
            return false;
        }
        // Created after the argument checks, so bad input never gets as far as a database object,
        // and outside the try block, because the catch needs it for Falha.
        TQuorDB db;
        try {
            // Everything inside the callback runs under the edit guard of this manifest. Counting
            // before this call would leave a gap in which another user could add the same town or
            // fill the last place.
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, SqlContagem(QStringLiteral("CMUNCARREGA"), QStringLiteral("MDFE_CARREGA")));
                q.ParamByName(QStringLiteral("CMUNCARREGA")).SetInteger(codigo);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                if (!ConfereContagem(transacao, q, ClasseCarrega, LimiteCarrega,
                                     QStringLiteral("O MDF-e aceita no máximo 50 municípios de carregamento!"),
                                     QStringLiteral("Este município de carregamento já está no MDF-e!")))
                    return false;
                // The same query object now gets the INSERT, so the manifest id and the code are
                // bound again for the new statement.
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_CARREGA (ID_MDFE, CMUNCARREGA, XMUNCARREGA)"),
                           QStringLiteral("VALUES (:ID_MDFE, :CMUNCARREGA, :XMUNCARREGA)")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.ParamByName(QStringLiteral("CMUNCARREGA")).SetInteger(codigo);
                q.ParamByName(QStringLiteral("XMUNCARREGA")).SetString(Tools->LimpaTexto(nome, true, 60));
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            // No return follows this call although the method yields a bool: the code counts on
            // Falha leaving by an exception. If Falha ever came back normally, the method would
            // run off its end, which is undefined behaviour. The other catch blocks here rely on
            // the same rule.
            Falha(db, ClasseCarrega, metodo, __LINE__,
                  QStringLiteral("Erro ao adicionar o município de carregamento ao MDF-e!"), e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClasseCarrega, QStringLiteral("MDFE_CARREGA"), id,
                           QStringLiteral("Informe o município de carregamento a remover!"),
                           QStringLiteral("Erro ao remover o município de carregamento do MDF-e!"));
    }
    // SEQ is worked out at each listing and is not stored. Rows with ids 4, 9 and 12 show as 1, 2
    // and 3, and after 9 is removed the rest show as 1 and 2. Use SEQ for display only; remove
    // needs the ID column.
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClasseCarrega,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, CMUNCARREGA, XMUNCARREGA"),
               QStringLiteral("FROM MDFE_CARREGA"), QStringLiteral("WHERE ID_MDFE = :IDMDFE"),
               QStringLiteral("ORDER BY ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados,
              QStringLiteral("Erro ao listar os municípios de carregamento do MDF-e!"));
    }
};

// ---------------------------------------------------------------------------
// UFs de percurso

const QString ClassePercurso = QStringLiteral("TMDFPercursoModel");

// States crossed on the route, at most 25 and each one once. Their order matters to the user but
// has no column of its own: it is simply the order of the ids, which is why troca moves the
// contents of rows and not the rows.
class TMDFPercursoModel final : public IMDFPercursoModel {
public:
    // A new state gets the next id and so is listed at the end of the route; to place it earlier,
    // the caller swaps it step by step with troca.
    bool adiciona(int idMDFe, const QString& uf) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idMDFe < 1) {
            Aviso(ClassePercurso, metodo, __LINE__, QStringLiteral("Informe o MDF-e do percurso!"));
            return false;
        }
        // Cleaned before the checks so that the length test, the duplicate count and the stored
        // value all use the same text. Only the length is checked; the two letters are not
        // compared with a list of states.
        const QString sigla = Tools->LimpaTexto(uf, true, 2);
        if (sigla.size() != 2) {
            Aviso(ClassePercurso, metodo, __LINE__, QStringLiteral("Informe a UF do percurso!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, SqlContagem(QStringLiteral("UFPER"), QStringLiteral("MDFE_PERCURSO")));
                q.ParamByName(QStringLiteral("UFPER")).SetString(sigla);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                if (!ConfereContagem(transacao, q, ClassePercurso, LimitePercurso,
                                     QStringLiteral("O MDF-e aceita no máximo 25 UFs de percurso!"),
                                     QStringLiteral("Esta UF já está no percurso do MDF-e!")))
                    return false;
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_PERCURSO (ID_MDFE, UFPER)"),
                           QStringLiteral("VALUES (:ID_MDFE, :UFPER)")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.ParamByName(QStringLiteral("UFPER")).SetString(sigla);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClassePercurso, metodo, __LINE__, QStringLiteral("Erro ao adicionar a UF de percurso ao MDF-e!"),
                  e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClassePercurso, QStringLiteral("MDFE_PERCURSO"), id,
                           QStringLiteral("Informe a UF de percurso a remover!"),
                           QStringLiteral("Erro ao remover a UF de percurso do MDF-e!"));
    }
    // ORDER BY ID is what gives the route its sequence. Sorting by another column would make troca
    // appear to do nothing or to move the wrong entries.
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClassePercurso,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, UFPER"),
               QStringLiteral("FROM MDFE_PERCURSO"), QStringLiteral("WHERE ID_MDFE = :IDMDFE"),
               QStringLiteral("ORDER BY ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados, QStringLiteral("Erro ao listar as UFs de percurso do MDF-e!"));
    }
    // Swaps two positions by exchanging the UFPER values while the ids stay where they are. With
    // row 7 = SP and row 9 = MG, the result is row 7 = MG and row 9 = SP, so MG is now listed
    // first. A caller that keeps a selected id will find the other state under it afterwards.
    bool troca(int idA, int idB) override
    {
        const QString metodo = QStringLiteral("troca");
        // Equal ids must be refused here: the SELECT below would return a single row, the B side
        // would stay empty, and the user would be told that the state was not found.
        if (idA < 1 || idB < 1 || idA == idB) {
            Aviso(ClassePercurso, metodo, __LINE__, QStringLiteral("Informe as duas UFs de percurso a trocar!"));
            return false;
        }
        TQuorDB db;
        try {
            // The guard is reached through idB alone. Row A is covered by it only once both rows
            // are shown to have the same ID_MDFE, so that comparison must come before the updates.
            return GravaNoMDFePeloFilho(db, QStringLiteral("MDFE_PERCURSO"), idB, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, {QStringLiteral("SELECT ID, ID_MDFE, UFPER"), QStringLiteral("FROM MDFE_PERCURSO"),
                           QStringLiteral("WHERE ID IN (:IDA, :IDB)")});
                q.ParamByName(QStringLiteral("IDA")).SetInteger(idA);
                q.ParamByName(QStringLiteral("IDB")).SetInteger(idB);
                q.Open();
                // Zero marks a row that was not found. IN returns the rows that exist, in no
                // promised order, so zero, one or two may arrive.
                int mdfA = 0, mdfB = 0;
                QString ufA, ufB;
                while (!q.Eof()) {
                    // Rows are told apart by id and not by arrival. The else branch can only be
                    // idB, because the WHERE clause lets in just these two ids and they are known
                    // to differ.
                    if (q.FieldByName(QStringLiteral("ID")).AsInteger() == idA) {
                        mdfA = q.FieldByName(QStringLiteral("ID_MDFE")).AsInteger();
                        ufA = q.FieldByName(QStringLiteral("UFPER")).AsString();
                    } else {
                        mdfB = q.FieldByName(QStringLiteral("ID_MDFE")).AsInteger();
                        ufB = q.FieldByName(QStringLiteral("UFPER")).AsString();
                    }
                    q.Next();
                }
                q.Close();
                // Catches a row that someone else deleted after the list was shown on screen. As
                // in ConfereContagem, the transaction is undone before the warning.
                if (mdfA <= 0 || mdfB <= 0) {
                    transacao.Desfaz();
                    Aviso(ClassePercurso, metodo, __LINE__, QStringLiteral("UF de percurso não encontrada!"));
                    return false;
                }
                // Without this test a swap could change the route of a second manifest whose edit
                // guard was never taken.
                if (mdfA != mdfB) {
                    transacao.Desfaz();
                    Aviso(ClassePercurso, metodo, __LINE__, QStringLiteral("As duas UFs precisam ser do mesmo MDF-e!"));
                    return false;
                }
                // One statement serves both updates. Both old values are already in ufA and ufB,
                // so the first update cannot destroy what the second one needs. The two must stay
                // in the same transaction: one alone would leave a state listed twice and lose the
                // other.
                const QStringList sql = {QStringLiteral("UPDATE MDFE_PERCURSO SET UFPER = :UFPER WHERE ID = :ID")};
                PoeSQL(q, sql);
                q.ParamByName(QStringLiteral("UFPER")).SetString(ufB);
                q.ParamByName(QStringLiteral("ID")).SetInteger(idA);
                q.ExecSQL();
                PoeSQL(q, sql);
                q.ParamByName(QStringLiteral("UFPER")).SetString(ufA);
                q.ParamByName(QStringLiteral("ID")).SetInteger(idB);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClassePercurso, metodo, __LINE__, QStringLiteral("Erro ao reordenar as UFs de percurso do MDF-e!"),
                  e);
        }
    }
};

// ---------------------------------------------------------------------------
// Condutores

const QString ClasseCondutor = QStringLiteral("TMDFCondutorModel");

// Drivers, at most 10 per manifest and identified by CPF. Two drivers with the same name are
// accepted, while the same CPF under another name is refused.
class TMDFCondutorModel final : public IMDFCondutorModel {
public:
    bool adiciona(int idMDFe, const QString& nome, const QString& cpf) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idMDFe < 1) {
            Aviso(ClasseCondutor, metodo, __LINE__, QStringLiteral("Informe o MDF-e do condutor!"));
            return false;
        }
        if (nome.trimmed().size() < 2) {
            Aviso(ClasseCondutor, metodo, __LINE__, QStringLiteral("Informe o nome do condutor!"));
            return false;
        }
        // The CPF may arrive with punctuation. The cleaned form is what gets measured, validated,
        // compared and stored, so the same number typed in two styles still counts as a repeat.
        const QString doc = Tools->LimpaDoc(cpf);
        if (doc.size() != 11) {
            Aviso(ClasseCondutor, metodo, __LINE__, QStringLiteral("Informe o CPF do condutor!"));
            return false;
        }
        // The length is tested first for two reasons: the validator takes both CNPJ and CPF, so a
        // valid 14-digit CNPJ would otherwise pass as a driver, and an incomplete number gets the
        // "inform" message instead of "invalid".
        if (!NovoDoxTools()->ValidaCNPJCPF(doc, false)) {
            Aviso(ClasseCondutor, metodo, __LINE__, QStringLiteral("CPF do condutor inválido!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, SqlContagem(QStringLiteral("CPF"), QStringLiteral("MDFE_CONDUTOR")));
                q.ParamByName(QStringLiteral("CPF")).SetString(doc);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                if (!ConfereContagem(transacao, q, ClasseCondutor, LimiteCondutor,
                                     QStringLiteral("O MDF-e aceita no máximo 10 condutores!"),
                                     QStringLiteral("Este condutor já está no MDF-e!")))
                    return false;
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_CONDUTOR (ID_MDFE, XNOME, CPF)"),
                           QStringLiteral("VALUES (:ID_MDFE, :XNOME, :CPF)")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.ParamByName(QStringLiteral("XNOME")).SetString(Tools->LimpaTexto(nome, true, 60));
                q.ParamByName(QStringLiteral("CPF")).SetString(doc);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseCondutor, metodo, __LINE__, QStringLiteral("Erro ao adicionar o condutor ao MDF-e!"), e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClasseCondutor, QStringLiteral("MDFE_CONDUTOR"), id,
                           QStringLiteral("Informe o condutor a remover!"),
                           QStringLiteral("Erro ao remover o condutor do MDF-e!"));
    }
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClasseCondutor,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, XNOME, CPF"),
               QStringLiteral("FROM MDFE_CONDUTOR"), QStringLiteral("WHERE ID_MDFE = :IDMDFE"),
               QStringLiteral("ORDER BY ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados, QStringLiteral("Erro ao listar os condutores do MDF-e!"));
    }
};

// ---------------------------------------------------------------------------
// Reboques

const QString ClasseReboque = QStringLiteral("TMDFReboqueModel");

// Trailers, at most 3 per manifest and identified by plate. The optional fields are internal code,
// RENAVAM, volume and state; they are saved as NULL when not given.
class TMDFReboqueModel final : public IMDFReboqueModel {
public:
    // The checks run in a fixed order and stop at the first failure, so the user gets one message
    // at a time.
    bool adiciona(int idMDFe, const QString& cInt, const QString& placa, const QString& renavam, int tara, int capKG,
                  int capM3, int tpCar, const QString& uf) override
    {
        const QString metodo = QStringLiteral("adiciona");
        // Warns and returns false in a single expression, which keeps each check below on one
        // return. The line is a parameter so that the log shows the check that failed and not this
        // lambda.
        auto recusa = [&](int linha, const QString& mensagem) {
            Aviso(ClasseReboque, metodo, linha, mensagem);
            return false;
        };
        if (idMDFe < 1) return recusa(__LINE__, QStringLiteral("Informe o MDF-e do reboque!"));
        // Cleaning comes before any check, so what is validated is exactly what is compared and
        // stored.
        const QString placaLimpa = Tools->LimpaPlaca(placa);
        const QString renavamLimpo = Tools->SoNumeros(renavam, true);
        const QString ufLimpa = Tools->LimpaTexto(uf, true, 2);
        if (placaLimpa.size() != 7) return recusa(__LINE__, QStringLiteral("Informe a placa do reboque (7 caracteres)!"));
        if (tara < 1 || tara > 999999)
            return recusa(__LINE__, QStringLiteral("Informe a tara do reboque (de 1 a 999999 kg)!"));
        // Zero is refused for tare and for capacity in kg, since both are mandatory. Volume is
        // different: zero is accepted there and means that it was not informed.
        if (capKG < 1 || capKG > 999999)
            return recusa(__LINE__, QStringLiteral("Informe a capacidade em KG do reboque (de 1 a 999999)!"));
        if (capM3 < 0 || capM3 > 999)
            return recusa(__LINE__, QStringLiteral("Capacidade em M³ do reboque inválida (o leiaute aceita até 999)!"));
        // Zero is a real choice here, not a missing value: get shows it as "Não aplicável". A new
        // body type needs both this range and the CASE in get changed, or it would be refused here
        // or listed as "-".
        if (tpCar < 0 || tpCar > 5) return recusa(__LINE__, QStringLiteral("Informe o tipo de carroceria do reboque!"));
        // Empty is fine, but a partial number is not: 8 digits are refused, 9 to 11 pass.
        if (!renavamLimpo.isEmpty() && (renavamLimpo.size() < 9 || renavamLimpo.size() > 11))
            return recusa(__LINE__, QStringLiteral("O RENAVAM do reboque vai de 9 a 11 dígitos (ou fica vazio)!"));
        // An empty state is allowed, so only the half-typed case of one letter needs refusing.
        if (ufLimpa.size() == 1) return recusa(__LINE__, QStringLiteral("UF do reboque inválida!"));
        // An internal code that is too long is refused instead of being shortened, so the user
        // never ends up with a code different from the one typed.
        if (cInt.trimmed().size() > 10)
            return recusa(__LINE__, QStringLiteral("O código interno do reboque tem no máximo 10 caracteres!"));
        TQuorDB db;
        try {
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, SqlContagem(QStringLiteral("PLACA"), QStringLiteral("MDFE_REBOQUE")));
                q.ParamByName(QStringLiteral("PLACA")).SetString(placaLimpa);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                if (!ConfereContagem(transacao, q, ClasseReboque, LimiteReboque, QStringLiteral("O MDF-e aceita no máximo 3 reboques!"),
                                     QStringLiteral("Este reboque já está no MDF-e!")))
                    return false;
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_REBOQUE"),
                           QStringLiteral("  (ID_MDFE, CINT, PLACA, RENAVAM, TARA, CAP_KG, CAP_M3, TPCAR, UF)"),
                           QStringLiteral("VALUES"),
                           QStringLiteral("  (:ID_MDFE, :CINT, :PLACA, :RENAVAM, :TARA, :CAP_KG, :CAP_M3, :TPCAR, :UF)")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                // A code made only of blanks skips LimpaTexto and goes in as NULL.
                TextoOuNulo(q, QStringLiteral("CINT"), cInt.trimmed().isEmpty() ? QString() : Tools->LimpaTexto(cInt, true, 10));
                q.ParamByName(QStringLiteral("PLACA")).SetString(placaLimpa);
                TextoOuNulo(q, QStringLiteral("RENAVAM"), renavamLimpo);
                q.ParamByName(QStringLiteral("TARA")).SetInteger(tara);
                q.ParamByName(QStringLiteral("CAP_KG")).SetInteger(capKG);
                // Turns the "not informed" zero into NULL, so a stored volume lies between 1 and
                // 999.
                if (capM3 == 0) q.ParamByName(QStringLiteral("CAP_M3")).Clear();
                else q.ParamByName(QStringLiteral("CAP_M3")).SetInteger(capM3);
                q.ParamByName(QStringLiteral("TPCAR")).SetInteger(tpCar);
                TextoOuNulo(q, QStringLiteral("UF"), ufLimpa);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseReboque, metodo, __LINE__, QStringLiteral("Erro ao adicionar o reboque ao MDF-e!"), e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClasseReboque, QStringLiteral("MDFE_REBOQUE"), id, QStringLiteral("Informe o reboque a remover!"),
                           QStringLiteral("Erro ao remover o reboque do MDF-e!"));
    }
    // Adds CARROCERIA, a readable label for TPCAR, next to the code itself. The CAST and TRIM drop
    // the trailing blanks that shorter labels can get when the CASE takes the length of its
    // longest literal.
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClasseReboque,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID,"),
               QStringLiteral("       CINT, PLACA, RENAVAM, TARA, CAP_KG, CAP_M3, TPCAR, UF,"),
               QStringLiteral("       TRIM(CAST(CASE TPCAR"),
               QStringLiteral("                   WHEN 0 THEN 'Não aplicável'"),
               QStringLiteral("                   WHEN 1 THEN 'Aberta'"),
               QStringLiteral("                   WHEN 2 THEN 'Fechada/Baú'"),
               QStringLiteral("                   WHEN 3 THEN 'Granelera'"),
               QStringLiteral("                   WHEN 4 THEN 'Porta Container'"),
               QStringLiteral("                   WHEN 5 THEN 'Sider'"), QStringLiteral("                   ELSE '-'"),
               QStringLiteral("                 END AS VARCHAR(20))) AS CARROCERIA"),
               QStringLiteral("FROM MDFE_REBOQUE"), QStringLiteral("WHERE ID_MDFE = :IDMDFE"),
               QStringLiteral("ORDER BY ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados, QStringLiteral("Erro ao listar os reboques do MDF-e!"));
    }
};

// ---------------------------------------------------------------------------
// Municípios de descarga

const QString ClasseDescarga = QStringLiteral("TMDFDescargaModel");

// Unloading towns, at most 1000 per manifest and identified by town code. Each row is also the
// parent of documents in MDFE_DESC_DOC, which is why adiciona gives back the new id and why a
// repeated town is sent to its existing line.
class TMDFDescargaModel final : public IMDFDescargaModel {
public:
    // On success id holds the new row, so the caller can attach documents to it at once. On every
    // false return id is 0.
    bool adiciona(int idMDFe, int codigo, const QString& nome, int& id) override
    {
        const QString metodo = QStringLiteral("adiciona");
        // Cleared before the first check so that a refused call cannot leave the caller holding an
        // id from an earlier one.
        id = 0;
        if (idMDFe < 1) {
            Aviso(ClasseDescarga, metodo, __LINE__, QStringLiteral("Informe o MDF-e do município de descarga!"));
            return false;
        }
        if (!CodigoMunicipioValido(codigo)) {
            Aviso(ClasseDescarga, metodo, __LINE__, QStringLiteral("Informe o município de descarga!"));
            return false;
        }
        if (nome.trimmed().size() < 2) {
            Aviso(ClasseDescarga, metodo, __LINE__, QStringLiteral("Informe o nome do município de descarga!"));
            return false;
        }
        TQuorDB db;
        try {
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                PoeSQL(q, SqlContagem(QStringLiteral("CMUNDESCARGA"), QStringLiteral("MDFE_DESCARGA")));
                q.ParamByName(QStringLiteral("CMUNDESCARGA")).SetInteger(codigo);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                if (!ConfereContagem(transacao, q, ClasseDescarga, LimiteDescarga,
                                     QStringLiteral("O MDF-e aceita no máximo 1000 municípios de descarga!"),
                                     QStringLiteral("Este município de descarga já está no MDF-e! Lance as chaves na linha "
                                                    "que já existe.")))
                    return false;
                // RETURNING makes the INSERT yield a row with the generated id, so it is run with
                // Open and read like a SELECT, not with ExecSQL.
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_DESCARGA (ID_MDFE, CMUNDESCARGA, XMUNDESCARGA)"),
                           QStringLiteral("VALUES (:ID_MDFE, :CMUNDESCARGA, :XMUNDESCARGA)"), QStringLiteral("RETURNING ID")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.ParamByName(QStringLiteral("CMUNDESCARGA")).SetInteger(codigo);
                q.ParamByName(QStringLiteral("XMUNDESCARGA")).SetString(Tools->LimpaTexto(nome, true, 60));
                q.Open();
                if (!q.Eof()) id = q.Fields(0).AsInteger();
                q.Close();
                // If no id came back, the insert is reported as not done, so true always comes
                // with a usable id.
                return id > 0;
            });
        } catch (const std::exception& e) {
            // The callback may already have filled id when a later step fails. Resetting it keeps
            // the caller from using the number of a row that was not kept.
            id = 0;
            Falha(db, ClasseDescarga, metodo, __LINE__,
                  QStringLiteral("Erro ao adicionar o município de descarga ao MDF-e!"), e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClasseDescarga, QStringLiteral("MDFE_DESCARGA"), id,
                           QStringLiteral("Informe o município de descarga a remover!"),
                           QStringLiteral("Erro ao remover o município de descarga do MDF-e!"));
    }
    // QTDE_DOC is counted by a subquery for each town, so a town without documents still appears,
    // with 0. An inner join with MDFE_DESC_DOC would hide it.
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClasseDescarga,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY F.ID) AS SEQ, F.ID,"),
               QStringLiteral("       F.CMUNDESCARGA, F.XMUNDESCARGA,"),
               QStringLiteral("       (SELECT COUNT(X.ID) FROM MDFE_DESC_DOC X WHERE X.ID_DESCARGA = F.ID) AS QTDE_DOC"),
               QStringLiteral("FROM MDFE_DESCARGA F"), QStringLiteral("WHERE F.ID_MDFE = :IDMDFE"),
               QStringLiteral("ORDER BY F.ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados, QStringLiteral("Erro ao listar os municípios de descarga do MDF-e!"));
    }
};

// ---------------------------------------------------------------------------
// Seguros

const QString ClasseSeguro = QStringLiteral("TMDFSeguroModel");

// Insurances, at most 990 per manifest. The key is the policy number, but it is optional, and some
// rules depend on the issuer type stored in the manifest, so this class uses its own query instead
// of SqlContagem and ConfereContagem.
class TMDFSeguroModel final : public IMDFSeguroModel {
public:
    // Rules that depend only on the arguments are checked before the database is used; those that
    // need TPEMIT or the existing rows wait for the callback. On success id receives the new row,
    // the one that endorsements must point to.
    bool adiciona(int idMDFe, const QString& nomeSeguradora, const QString& cnpjSeguradora,
                  const QString& numeroApolice, int respSeg, const QString& cnpjCpfResponsavel, int& id) override
    {
        const QString metodo = QStringLiteral("adiciona");
        id = 0;
        auto recusa = [&](int linha, const QString& mensagem) {
            Aviso(ClasseSeguro, metodo, linha, mensagem);
            return false;
        };
        if (idMDFe < 1) return recusa(__LINE__, QStringLiteral("Informe o MDF-e do seguro!"));
        if (respSeg != 1 && respSeg != 2)
            return recusa(__LINE__, QStringLiteral("Informe o responsável pelo seguro: 1 - emitente ou 2 - contratante "
                                                   "do transporte!"));
        QString nome = nomeSeguradora.trimmed();
        QString apolice = numeroApolice.trimmed();
        const QString cnpj = Tools->LimpaDoc(cnpjSeguradora);
        QString responsavel = Tools->LimpaDoc(cnpjCpfResponsavel);
        const auto dox = NovoDoxTools();
        // The document of the responsible party matters only when the contractor (2) answers for
        // the insurance. It may be a CPF or a CNPJ, so both 11 and 14 characters are accepted
        // before validation.
        if (respSeg == 2) {
            if (responsavel.size() != 11 && responsavel.size() != 14)
                return recusa(__LINE__, QStringLiteral("Informe o CNPJ ou o CPF do contratante responsável pelo seguro!"));
            if (!dox->ValidaCNPJCPF(responsavel, false))
                return recusa(__LINE__, QStringLiteral("CNPJ/CPF do responsável pelo seguro inválido!"));
        } else {
            // With the issuer responsible (1), whatever was typed is dropped without a warning and
            // the column is saved as NULL. This keeps a leftover from an earlier choice on the
            // form out of the row.
            responsavel.clear();
        }
        // The insurer's CNPJ may be blank at this point; whether that is acceptable depends on the
        // issuer type, read later. If given, it has to be a CNPJ: the length test shuts out a
        // valid CPF, which the validator would accept.
        if (!cnpj.isEmpty()) {
            if (cnpj.size() != 14) return recusa(__LINE__, QStringLiteral("O CNPJ da seguradora tem que ter 14 dígitos!"));
            if (!dox->ValidaCNPJCPF(cnpj, false)) return recusa(__LINE__, QStringLiteral("CNPJ da seguradora inválido!"));
        }
        // Cleaning happens before the query because the policy number is compared with stored
        // ones, and those were saved in cleaned form. It also lets the later "is it empty" rules
        // judge the final text.
        if (!nome.isEmpty()) nome = Tools->LimpaTexto(nome, true, 30);
        if (!apolice.isEmpty()) apolice = Tools->LimpaTexto(apolice, true, 20);
        TQuorDB db;
        try {
            return GravaNoMDFeEmEdicao(db, idMDFe, [&](TTransacao&) {
                TQuorQuery& q = db.Query;
                // Starts from MDFE and counts in subqueries, so the manifest's single row comes
                // back even with no insurance yet. One read gives the issuer type, the total (T)
                // and the number of rows with this policy (D).
                PoeSQL(q, {QStringLiteral("SELECT M.TPEMIT,"), QStringLiteral("       (SELECT COUNT(S.ID) FROM MDFE_SEGURO S"),
                           QStringLiteral("         WHERE S.ID_MDFE = M.ID) AS T,"),
                           QStringLiteral("       (SELECT COUNT(A.ID) FROM MDFE_SEGURO A"),
                           QStringLiteral("         WHERE A.ID_MDFE = M.ID AND A.NAPOL = :NAPOL) AS D"),
                           QStringLiteral("FROM MDFE M"), QStringLiteral("WHERE M.ID = :ID_MDFE")});
                q.ParamByName(QStringLiteral("NAPOL")).SetString(apolice);
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                q.Open();
                // Since the counts cannot remove the row, an empty result means that the manifest
                // itself is gone, not that it has no insurance.
                if (q.Eof()) return recusa(__LINE__, QStringLiteral("O MDF-e do seguro não existe mais!"));
                const int tpEmit = q.FieldByName(QStringLiteral("TPEMIT")).AsInteger();
                const int t = q.FieldByName(QStringLiteral("T")).AsInteger();
                const int d = q.FieldByName(QStringLiteral("D")).AsInteger();
                q.Close();
                if (t >= LimiteSeguro) return recusa(__LINE__, QStringLiteral("O MDF-e aceita no máximo 990 seguros!"));
                // Blank policies are left out of the duplicate rule, so a manifest may hold
                // several insurances without a policy number. For a repeated number the user is
                // sent to the existing line, where further endorsements belong.
                if (!apolice.isEmpty() && d > 0)
                    return recusa(__LINE__, QStringLiteral("Esta apólice já está lançada neste MDF-e! Lance as averbações "
                                                           "na linha que já existe."));
                // Issuer types 1 and 3 need both the insurer's name and CNPJ. This comes before
                // the general pairing rule so that the user reads the stricter reason: with both
                // blank, type 1 stops here while type 2 goes on.
                if ((tpEmit == 1 || tpEmit == 3) && (nome.isEmpty() || cnpj.isEmpty()))
                    return recusa(__LINE__, QStringLiteral("Neste MDF-e (tipo de emitente 1 ou 3) o seguro tem que trazer o "
                                                           "nome E o CNPJ da seguradora — os dois são obrigatórios no XML."));
                // True when exactly one of the two is filled. For type 2, name and CNPJ together
                // pass and both blank pass, but a name alone is refused.
                if (nome.isEmpty() != cnpj.isEmpty())
                    return recusa(__LINE__, QStringLiteral("Informe o nome E o CNPJ da seguradora, ou deixe os dois em "
                                                           "branco: com só um deles a seguradora não vai ao XML."));
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_SEGURO"),
                           QStringLiteral("  (ID_MDFE, XSEG, CNPJ_SEGURADORA, NAPOL, RESPSEG, CNPJCPF_RESP)"),
                           QStringLiteral("VALUES"),
                           QStringLiteral("  (:ID_MDFE, :XSEG, :CNPJ_SEGURADORA, :NAPOL, :RESPSEG, :CNPJCPF_RESP)"),
                           QStringLiteral("RETURNING ID")});
                q.ParamByName(QStringLiteral("ID_MDFE")).SetInteger(idMDFe);
                // The optional texts go through TextoOuNulo, so an insurance with no insurer,
                // policy or contractor has NULL in those columns.
                TextoOuNulo(q, QStringLiteral("XSEG"), nome);
                TextoOuNulo(q, QStringLiteral("CNPJ_SEGURADORA"), cnpj);
                TextoOuNulo(q, QStringLiteral("NAPOL"), apolice);
                q.ParamByName(QStringLiteral("RESPSEG")).SetInteger(respSeg);
                TextoOuNulo(q, QStringLiteral("CNPJCPF_RESP"), responsavel);
                q.Open();
                if (!q.Eof()) id = q.Fields(0).AsInteger();
                q.Close();
                return id > 0;
            });
        } catch (const std::exception& e) {
            // Same reset as in the unloading towns: an id read before the failure must not reach
            // the caller.
            id = 0;
            Falha(db, ClasseSeguro, metodo, __LINE__, QStringLiteral("Erro ao adicionar o seguro ao MDF-e!"), e);
        }
    }
    bool remove(int id) override
    {
        return RemoveLinha(ClasseSeguro, QStringLiteral("MDFE_SEGURO"), id, QStringLiteral("Informe o seguro a remover!"),
                           QStringLiteral("Erro ao remover o seguro do MDF-e!"));
    }
    // RESPONSAVEL is the label for RESPSEG, with "-" for any other value, and QTDE_AVER counts the
    // endorsements, giving 0 when the insurance has none yet.
    void get(QStandardItemModel& dados, int idMDFe) override
    {
        Lista(ClasseSeguro,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY F.ID) AS SEQ, F.ID,"),
               QStringLiteral("       F.XSEG, F.CNPJ_SEGURADORA, F.NAPOL, F.RESPSEG, F.CNPJCPF_RESP,"),
               QStringLiteral("       TRIM(CAST(CASE F.RESPSEG"), QStringLiteral("                   WHEN 1 THEN 'Emitente'"),
               QStringLiteral("                   WHEN 2 THEN 'Contratante'"), QStringLiteral("                   ELSE '-'"),
               QStringLiteral("                 END AS VARCHAR(20))) AS RESPONSAVEL,"),
               QStringLiteral("       (SELECT COUNT(A.ID) FROM MDFE_SEGURO_AVERB A"),
               QStringLiteral("         WHERE A.ID_MDFE_SEGURO = F.ID) AS QTDE_AVER"), QStringLiteral("FROM MDFE_SEGURO F"),
               QStringLiteral("WHERE F.ID_MDFE = :IDMDFE"), QStringLiteral("ORDER BY F.ID")},
              QStringLiteral("IDMDFE"), idMDFe, dados, QStringLiteral("Erro ao listar os seguros do MDF-e!"));
    }
};

// ---------------------------------------------------------------------------
// Averbações de um seguro

const QString ClasseAverb = QStringLiteral("TMDFSeguroAverbModel");

// Endorsement numbers, grandchildren of the manifest: each row knows only its insurance. Both the
// limit of 990 and the duplicate test apply within one insurance, so the same number may appear
// under another policy of the same manifest.
class TMDFSeguroAverbModel final : public IMDFSeguroAverbModel {
public:
    // Takes the id of the insurance, not of the manifest. Passing a manifest id would pass the
    // first check and could hit an unrelated insurance.
    bool adiciona(int idSeguro, const QString& numero) override
    {
        const QString metodo = QStringLiteral("adiciona");
        if (idSeguro < 1) {
            Aviso(ClasseAverb, metodo, __LINE__, QStringLiteral("Informe o seguro da averbação!"));
            return false;
        }
        if (numero.trimmed().isEmpty()) {
            Aviso(ClasseAverb, metodo, __LINE__, QStringLiteral("Informe o número da averbação!"));
            return false;
        }
        // The cleaned number is used for the duplicate count as well as for the INSERT, so the
        // comparison is made against text in its stored form.
        const QString naver = Tools->LimpaTexto(numero, true, 40);
        TQuorDB db;
        try {
            // The caller gives no manifest id, so the edit guard is found through the parent
            // insurance row. That parent is a direct child of the manifest, which is why the
            // helper for children is right here, while remove below starts one level lower.
            return GravaNoMDFePeloFilho(db, QStringLiteral("MDFE_SEGURO"), idSeguro, [&](TTransacao& transacao) {
                TQuorQuery& q = db.Query;
                // The third argument replaces the default ID_MDFE as parent column; the parameter
                // bound below has to carry the same name.
                PoeSQL(q, SqlContagem(QStringLiteral("NAVER"), QStringLiteral("MDFE_SEGURO_AVERB"),
                                      QStringLiteral("ID_MDFE_SEGURO")));
                q.ParamByName(QStringLiteral("NAVER")).SetString(naver);
                q.ParamByName(QStringLiteral("ID_MDFE_SEGURO")).SetInteger(idSeguro);
                if (!ConfereContagem(transacao, q, ClasseAverb, LimiteAverbacao,
                                     QStringLiteral("O MDF-e aceita no máximo 990 averbações por seguro!"),
                                     QStringLiteral("Esta averbação já está lançada nesta apólice!")))
                    return false;
                PoeSQL(q, {QStringLiteral("INSERT INTO MDFE_SEGURO_AVERB (ID_MDFE_SEGURO, NAVER)"),
                           QStringLiteral("VALUES (:ID_MDFE_SEGURO, :NAVER)")});
                q.ParamByName(QStringLiteral("ID_MDFE_SEGURO")).SetInteger(idSeguro);
                q.ParamByName(QStringLiteral("NAVER")).SetString(naver);
                q.ExecSQL();
                return true;
            });
        } catch (const std::exception& e) {
            Falha(db, ClasseAverb, metodo, __LINE__, QStringLiteral("Erro ao adicionar a averbação ao seguro do MDF-e!"),
                  e);
        }
    }
    // The only removal that names a parent table and its linking column. RemoveLinha uses them to
    // climb from the endorsement to the insurance and from there to the manifest whose edit guard
    // applies.
    bool remove(int id) override
    {
        return RemoveLinha(ClasseAverb, QStringLiteral("MDFE_SEGURO_AVERB"), id,
                           QStringLiteral("Informe a averbação a remover!"),
                           QStringLiteral("Erro ao remover a averbação do seguro do MDF-e!"), QStringLiteral("MDFE_SEGURO"),
                           QStringLiteral("ID_MDFE_SEGURO"));
    }
    // Filters by insurance, so SEQ restarts at 1 for each policy.
    void get(QStandardItemModel& dados, int idSeguro) override
    {
        Lista(ClasseAverb,
              {QStringLiteral("SELECT ROW_NUMBER() OVER(ORDER BY ID) AS SEQ, ID, NAVER"),
               QStringLiteral("FROM MDFE_SEGURO_AVERB"), QStringLiteral("WHERE ID_MDFE_SEGURO = :IDSEGURO"),
               QStringLiteral("ORDER BY ID")},
              QStringLiteral("IDSEGURO"), idSeguro, dados, QStringLiteral("Erro ao listar as averbações do seguro do MDF-e!"));
    }
};

} // namespace

// The concrete classes live in the unnamed namespace, so these functions are the way for other
// code to obtain them. Each call makes a new object. The classes add no fields of their own and
// create a database object inside each insert or swap, so nothing is carried over between calls.
std::shared_ptr<IMDFCarregaModel> NovoMDFCarregaModel() { return std::make_shared<TMDFCarregaModel>(); }
std::shared_ptr<IMDFPercursoModel> NovoMDFPercursoModel() { return std::make_shared<TMDFPercursoModel>(); }
std::shared_ptr<IMDFCondutorModel> NovoMDFCondutorModel() { return std::make_shared<TMDFCondutorModel>(); }
std::shared_ptr<IMDFReboqueModel> NovoMDFReboqueModel() { return std::make_shared<TMDFReboqueModel>(); }
std::shared_ptr<IMDFDescargaModel> NovoMDFDescargaModel() { return std::make_shared<TMDFDescargaModel>(); }
std::shared_ptr<IMDFSeguroModel> NovoMDFSeguroModel() { return std::make_shared<TMDFSeguroModel>(); }
std::shared_ptr<IMDFSeguroAverbModel> NovoMDFSeguroAverbModel() { return std::make_shared<TMDFSeguroAverbModel>(); }
