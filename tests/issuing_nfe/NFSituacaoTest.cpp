// Mudanças de situação da NF: a trava da transmissão (uma estação só), as
// respostas da SEFAZ e da consulta, a inutilização, a exclusão e a ligação
// com a venda.
#include "issuing/nfe/model.nf.h"
#include "tests/issuing_nfe/NFTeste.h"

#include <QStandardItemModel>

#include <atomic>
#include <thread>

namespace nf_situacao_test {

namespace {

// Drives the NF model against a test database and checks what each change leaves in the NF row. A
// test plants a note directly in the table through InsereNF, which commits it in a chosen starting
// situation, then calls a model method and reads the row back with Situacao or Texto, by plain SQL
// that bypasses the model. Retorno supplies a filled-in answer that tests pass as it is or alter.
// The situation numbers, as the transition table names them, are 0 draft, 1 transmitting, 2
// authorized, 3 rejected, 4 cancelled, 5 denied and 6 voided.
class NFSituacao : public TesteNF {
protected:
    int Situacao(int id) { return int(banco.Inteiro(QStringLiteral("SELECT SITUACAO FROM NF WHERE ID = %1").arg(id))); }
    // Tells three cases apart: a NULL column gives <NULL>, a missing row gives <SEM LINHA>, and
    // anything else comes back as text, so an empty string is not mistaken for NULL.
    QString Texto(int id, const QString& coluna)
    {
        TQuorDB db;
        // The column name is pasted into the SQL, since a parameter cannot stand for an
        // identifier; it must be a real NF column. The cast lets numbers and dates share the text
        // fallback of COALESCE.
        db.Query.SetSQL(QStringLiteral("SELECT COALESCE(CAST(%1 AS VARCHAR(8000)), '<NULL>') FROM NF WHERE ID = :ID").arg(coluna));
        db.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        db.Query.Open();
        return db.Query.Eof() ? QStringLiteral("<SEM LINHA>") : db.Query.Fields(0).AsString();
    }
    // Builds an authorization-style answer whatever situation is asked for: Retorno(3) still
    // carries a protocol, a date and the authorized reason. Tests that need blank fields start
    // from an empty TRetornoNF instead.
    static TRetornoNF Retorno(int situacao, int cStat = 100)
    {
        TRetornoNF r;
        r.Situacao = situacao;
        r.cStat = cStat;
        r.xMotivo = QStringLiteral("Autorizado o uso da NF-e");
        // 44 digits in eleven groups; the spaces must be gone once the key is stored, as the
        // hyphen in the protocol below must be.
        r.Chave = QStringLiteral("3524 0112 3456 7800 0195 6500 1000 0000 0110 0000 0010");
        r.nProt = QStringLiteral("135-240000000001");
        r.DataAutorizacao = QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30));
        r.XML = QStringLiteral("<nfeProc/>");
        return r;
    }
};

TEST_F(NFSituacao, SoUmaEstacaoGanhaATransmissao)
{
    // InsereNF commits before returning, so the threads can see the draft from their own
    // transactions.
    const int id = InsereNF(65, QStringLiteral("1"), 1);
    std::atomic<int> ganhou{0}, perdeu{0}, conflito{0};
    std::vector<std::thread> estacoes;
    for (int i = 0; i < 6; ++i) {
        // Each thread builds its own model but shares the id and the atomic counters by reference.
        // EQuor has to be caught inside the thread, because an exception leaving a thread function
        // ends the whole process.
        estacoes.emplace_back([&] {
            try {
                if (NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime())) ++ganhou;
                else ++perdeu;
            } catch (const EQuor&) {
                ++conflito; // a outra ainda não confirmou: conflito de trava
            }
        });
    }
    // Joining first makes the counters final and keeps the captured locals alive until the last
    // thread has finished with them.
    for (auto& t : estacoes) t.join();
    EXPECT_EQ(ganhou.load(), 1);
    // How the five losers divide between a plain false and a lock conflict depends on timing, so
    // only their sum is fixed.
    EXPECT_EQ(perdeu.load() + conflito.load(), 5);
    EXPECT_EQ(Situacao(id), 1);
}

TEST_F(NFSituacao, TravaDaTransmissaoComOutraEstacaoNoMeio)
{
    const int id = InsereNF(65, QStringLiteral("1"), 1);
    {
        // Outra estação marcou e ainda não confirmou.
        TQuorDB outra;
        // Takes the row from situation 0 to 1 and leaves the transaction open, which holds the row
        // against other writers until the Commit below.
        outra.Query.SetSQL(QStringLiteral("UPDATE NF SET SITUACAO = 1 WHERE ID = :ID AND SITUACAO IN (0, 3) RETURNING ID"));
        outra.Query.ParamByName(QStringLiteral("ID")).SetInteger(id);
        outra.Query.Open();
        // A non-null ID shows that the UPDATE really matched the note; without it the rest of the
        // test would run with no lock in place.
        ASSERT_FALSE(outra.Query.Fields(0).IsNull());
        bool ok = true;
        // Both outcomes are accepted while the row is held: a false result, or an EQuor whose
        // second line, split at the carriage return, is the marking error. value(1) gives an empty
        // string when there is no second line, so a differently shaped message fails the
        // comparison instead of reading out of bounds.
        try {
            ok = NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime());
        } catch (const EQuor& e) {
            ok = false;
            EXPECT_EQ(e.Mensagem().split(QChar(13)).value(1), QStringLiteral("Erro ao marcar a NF como transmitindo!"));
        }
        EXPECT_FALSE(ok);
        outra.Conexao.Commit();
    }
    // With the other transaction committed there is no lock left; the refusal now comes from the
    // stored situation 1.
    EXPECT_FALSE(NovoNFModel()->marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime()));
}

TEST_F(NFSituacao, MarcaTransmitindoGuardaAsDatas)
{
    // The note starts with an exit date and time already filled in, to show what a call without an
    // exit date does to them.
    const int id = InsereNF(65, QStringLiteral("1"), 1, 0, QStringLiteral("DATA_SAI_ENT, HORA_SAI_ENT"),
                            QStringLiteral("'2024-01-01', '08:00:00'"));
    const QDateTime emissao(QDate(2024, 2, 3), QTime(14, 15, 16));
    // An invalid QDateTime as the exit argument means leave it alone: the emission becomes
    // 2024-02-03 14:15:16 while the exit stays at 2024-01-01 08:00.
    ASSERT_TRUE(NovoNFModel()->marcaTransmitindo(id, emissao, QDateTime()));
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetSITUACAO(), 1);
    EXPECT_EQ(nf->GetDATA_EMISSAO(), emissao.date());
    EXPECT_EQ(nf->GetHORA_EMISSAO(), emissao.time());
    EXPECT_EQ(nf->GetDATA_SAI_ENT(), QDate(2024, 1, 1));
    EXPECT_EQ(nf->GetHORA_SAI_ENT(), QTime(8, 0));

    const int outra = InsereNF(65, QStringLiteral("1"), 2, 3);
    // A valid exit argument is written: 14:15:16 plus 60 seconds gives 14:16:16. This note starts
    // as rejected (3), the other situation from which transmission may begin.
    ASSERT_TRUE(NovoNFModel()->marcaTransmitindo(outra, emissao, emissao.addSecs(60)));
    NovoNFModel()->find(outra, nf);
    EXPECT_EQ(nf->GetHORA_SAI_ENT(), QTime(14, 16, 16));
}

// Tabela das transições: situação de partida, operação, resultado e situação final.
TEST_F(NFSituacao, MaquinaDeEstados)
{
    // In each refused case para equals de, so a refusal must also leave the situation untouched.
    // The result and the final situation are checked separately because some accepted operations
    // do not move the note, such as a query that rejects an already rejected one.
    struct TCaso {
        const char* nome;
        int de;
        std::function<bool(INFModel&, int)> faz;
        bool aceita;
        int para;
    };
    auto transmite = [](INFModel& m, int id) { return m.marcaTransmitindo(id, QDateTime::currentDateTime(), QDateTime()); };
    // The inner lambda copies s, because the outer parameter no longer exists when the table runs
    // the case.
    auto retorno = [](int s) {
        return [s](INFModel& m, int id) { return m.gravaRetorno(id, Retorno(s)); };
    };
    // The cancellation event XML is filled in only for situation 4; the other answers carry it
    // empty.
    auto consulta = [](int s) {
        return [s](INFModel& m, int id) {
            TRetornoNF r = Retorno(s);
            r.XMLCancelado = s == 4 ? QStringLiteral("<procEventoNFe/>") : QString();
            return m.gravaConsulta(id, r);
        };
    };
    auto inutiliza = [](INFModel& m, int id) { return m.marcaInutilizada(id, 102, QStringLiteral("1"), QStringLiteral("x")); };
    auto destinatario = [](INFModel& m, int id) { return m.gravaDestinatario(id, QStringLiteral("52998224725"), QStringLiteral("x")); };
    // The direct answer and the query follow different rules. A draft accepts an answer but not a
    // query result, and a query can cancel an authorized note while a late answer cannot change
    // it. A rejection found by query is taken from 1 or 3 and refused from 2, 4 or 5.
    const std::vector<TCaso> casos = {
        {"transmite rascunho", 0, transmite, true, 1},
        {"transmite rejeitada", 3, transmite, true, 1},
        {"transmite transmitindo", 1, transmite, false, 1},
        {"transmite autorizada", 2, transmite, false, 2},
        {"retorno autoriza transmitindo", 1, retorno(2), true, 2},
        {"retorno rejeita rascunho", 0, retorno(3), true, 3},
        {"retorno denega rejeitada", 3, retorno(5), true, 5},
        {"retorno em autorizada", 2, retorno(2), false, 2},
        {"retorno em cancelada", 4, retorno(3), false, 4},
        {"consulta autoriza transmitindo", 1, consulta(2), true, 2},
        {"consulta cancela autorizada", 2, consulta(4), true, 4},
        {"consulta denega rejeitada", 3, consulta(5), true, 5},
        {"consulta em rascunho", 0, consulta(2), false, 0},
        {"consulta em inutilizada", 6, consulta(2), false, 6},
        {"consulta rejeita transmitindo", 1, consulta(3), true, 3},
        {"consulta rejeita rejeitada", 3, consulta(3), true, 3},
        // Uma nota com resposta definitiva nunca volta a ser editável.
        {"consulta rejeita autorizada", 2, consulta(3), false, 2},
        {"consulta rejeita cancelada", 4, consulta(3), false, 4},
        {"consulta rejeita denegada", 5, consulta(3), false, 5},
        {"inutiliza rascunho", 0, inutiliza, true, 6},
        {"inutiliza rejeitada", 3, inutiliza, true, 6},
        {"inutiliza autorizada", 2, inutiliza, false, 2},
        {"inutiliza inutilizada", 6, inutiliza, false, 6},
        {"destinatário em rascunho", 0, destinatario, true, 0},
        {"destinatário em transmitindo", 1, destinatario, false, 1},
    };
    int numero = 0;
    for (const auto& c : casos) {
        // Every case gets a fresh note with its own number, so no case starts from the situation
        // another one left behind.
        const int id = InsereNF(65, QStringLiteral("1"), ++numero, c.de);
        auto m = NovoNFModel();
        EXPECT_EQ(c.faz(*m, id), c.aceita) << c.nome;
        EXPECT_EQ(Situacao(id), c.para) << c.nome;
    }
    // A refused transition just returns false. Warnings are for bad arguments, which the next test
    // covers.
    EXPECT_TRUE(dialogos.Dialogos().isEmpty());
}

TEST_F(NFSituacao, ArgumentosRecusados)
{
    auto m = NovoNFModel();
    // The note is in transmission, a situation that would accept a valid answer, so the refusals
    // below come from the arguments and not from its state.
    const int id = InsereNF(65, QStringLiteral("1"), 1, 1);
    // Two groups of bad input: ids that are zero or negative, and situations the method does not
    // take. Situation 4 is refused as a direct answer though a query may bring it, while 1 and 6
    // are refused from a query.
    const struct {
        std::function<bool()> faz;
        QString mensagem;
    } casos[] = {
        {[&] { return m->marcaTransmitindo(0, QDateTime(), QDateTime()); }, QStringLiteral("NF sem ID para transmitir!")},
        {[&] { return m->gravaRetorno(0, Retorno(2)); }, QStringLiteral("NF sem ID para gravar o retorno!")},
        {[&] { return m->gravaRetorno(id, Retorno(4)); },
         QStringLiteral("Situação inválida no retorno da SEFAZ (esperado 2, 3 ou 5)!")},
        {[&] { return m->gravaDestinatario(-1, QString(), QString()); }, QStringLiteral("NF sem ID para gravar o destinatário!")},
        {[&] { return m->gravaConsulta(0, Retorno(2)); }, QStringLiteral("NF sem ID para gravar a consulta!")},
        {[&] { return m->gravaConsulta(id, Retorno(1)); },
         QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5 ou 7)!")},
        {[&] { return m->gravaConsulta(id, Retorno(6)); },
         QStringLiteral("Situação inválida no retorno da consulta (esperado 2, 3, 4, 5 ou 7)!")},
        {[&] { return m->desvinculaVenda(0); }, QStringLiteral("NF sem ID para desvincular a venda!")},
        {[&] { return m->marcaInutilizada(0, 102, QString(), QString()); }, QStringLiteral("NF sem ID para inutilizar!")},
        {[&] { return m->exclui(0); }, QStringLiteral("NF sem ID para excluir!")},
        {[&] { return m->vincula(id, 0); }, QStringLiteral("NF ou venda sem ID para vincular!")},
        {[&] { return m->vincula(0, 5); }, QStringLiteral("NF ou venda sem ID para vincular!")},
    };
    for (const auto& c : casos) {
        // Clearing the dialogs each time lets the next check demand exactly one warning, with
        // nothing left over from the previous case.
        dialogos.Limpa();
        EXPECT_FALSE(c.faz());
        EXPECT_EQ(dialogos.Avisos(), QStringList{c.mensagem});
        EXPECT_TRUE(dialogos.Ultimo().Titulo.startsWith(QStringLiteral("TNFModel - ")));
    }
    // None of the refused calls that used the real id wrote anything.
    EXPECT_EQ(Situacao(id), 1);
}

TEST_F(NFSituacao, RetornoGravaARespostaLimpa)
{
    const int id = InsereNF(65, QStringLiteral("1"), 1, 1, QStringLiteral("ID_VENDA"), QStringLiteral("9"));
    // The stored text is normalized by field: key and protocol keep their digits only, the reason
    // goes to upper case, and the XML is kept exactly as received.
    ASSERT_TRUE(NovoNFModel()->gravaRetorno(id, Retorno(2)));
    EXPECT_EQ(Texto(id, QStringLiteral("CHAVE")), QStringLiteral("35240112345678000195650010000000011000000010"));
    EXPECT_EQ(Texto(id, QStringLiteral("NPROT")), QStringLiteral("135240000000001"));
    EXPECT_EQ(Texto(id, QStringLiteral("XMOTIVO")), QStringLiteral("AUTORIZADO O USO DA NF-E"));
    EXPECT_EQ(Texto(id, QStringLiteral("XML")), QStringLiteral("<nfeProc/>"));
    EXPECT_EQ(Texto(id, QStringLiteral("ID_VENDA")), QStringLiteral("9")); // autorizada mantém a venda
    std::shared_ptr<INF> nf;
    NovoNFModel()->find(id, nf);
    EXPECT_EQ(nf->GetDATA_AUTORIZACAO(), QDateTime(QDate(2024, 1, 2), QTime(10, 20, 30)));
    EXPECT_EQ(nf->GetCSTAT(), 100);

    // Denegada perde a venda; campos em branco vão como NULL.
    const int denegada = InsereNF(65, QStringLiteral("1"), 2, 1, QStringLiteral("ID_VENDA"), QStringLiteral("9"));
    TRetornoNF r;
    r.Situacao = 5;
    r.cStat = 302;
    // Only the situation and cStat are set here, which shows that gravaRetorno turns blank text
    // and an invalid date into NULL.
    ASSERT_TRUE(NovoNFModel()->gravaRetorno(denegada, r));
    EXPECT_EQ(Texto(denegada, QStringLiteral("ID_VENDA")), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(denegada, QStringLiteral("XMOTIVO")), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(denegada, QStringLiteral("CHAVE")), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(denegada, QStringLiteral("DATA_AUTORIZACAO")), QStringLiteral("<NULL>"));
}

TEST_F(NFSituacao, MotivoLongoCortadoEmCaracteresEBytes)
{
    // The reason must fit 1020 both in characters and in UTF-8 bytes, and the cut never splits a
    // character. Plain letters give 1020, two-byte ones 1020 / 2 = 510 and three-byte ones 1020 /
    // 3 = 340. In the mixed case "ab " uses 3 bytes, the remaining 1017 hold 508 two-byte letters,
    // and 3 + 508 = 511 characters take 1019 bytes.
    const struct {
        QString motivo;
        int maxCaracteres;
    } casos[] = {
        {QString(1500, QLatin1Char('a')), 1020},
        {QString(1500, QChar(0x00E7)), 510},          // "ç": 2 bytes
        {QString(1500, QChar(0x20AC)), 340},          // "€": 3 bytes
        {QStringLiteral("ab ") + QString(1500, QChar(0x00E7)), 511},
    };
    int n = 0;
    for (const auto& c : casos) {
        const int id = InsereNF(65, QStringLiteral("1"), ++n, 1);
        TRetornoNF r = Retorno(3, 539);
        r.xMotivo = c.motivo;
        ASSERT_TRUE(NovoNFModel()->gravaRetorno(id, r));
        const QString gravado = Texto(id, QStringLiteral("XMOTIVO"));
        EXPECT_LE(gravado.size(), 1020);
        // Measured apart from the character count, since a text of 1020 accented letters would
        // pass the first check and still take 2040 bytes.
        EXPECT_LE(gravado.toUtf8().size(), 1020);
        EXPECT_EQ(gravado.size(), c.maxCaracteres);
        EXPECT_EQ(gravado, gravado.trimmed());
    }
}

TEST_F(NFSituacao, ConsultaDeCancelamentoMantemAAutorizacao)
{
    const int id = InsereNF(55, QStringLiteral("1"), 1, 1, QStringLiteral("ID_VENDA"), QStringLiteral("4"));
    // The note is authorized first, so it has a protocol, XML and date that the query could lose.
    ASSERT_TRUE(NovoNFModel()->gravaRetorno(id, Retorno(2)));
    // Key, protocol, XML and date stay blank in this answer. Unlike gravaRetorno, gravaConsulta
    // must keep the stored values when those fields come empty, while the situation, cStat and
    // cancellation XML are updated.
    TRetornoNF r;
    r.Situacao = 4;
    r.cStat = 101;
    r.xMotivo = QStringLiteral("Cancelamento de NF-e homologado");
    r.XMLCancelado = QStringLiteral("<procEventoNFe>c</procEventoNFe>");
    ASSERT_TRUE(NovoNFModel()->gravaConsulta(id, r));
    EXPECT_EQ(Situacao(id), 4);
    EXPECT_EQ(Texto(id, QStringLiteral("XML_CANCELADO")), QStringLiteral("<procEventoNFe>c</procEventoNFe>"));
    EXPECT_EQ(Texto(id, QStringLiteral("NPROT")), QStringLiteral("135240000000001"));
    EXPECT_EQ(Texto(id, QStringLiteral("XML")), QStringLiteral("<nfeProc/>"));
    EXPECT_NE(Texto(id, QStringLiteral("DATA_AUTORIZACAO")), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(id, QStringLiteral("ID_VENDA")), QStringLiteral("4")); // cancelar não solta a venda aqui
    EXPECT_EQ(Texto(id, QStringLiteral("CSTAT")), QStringLiteral("101"));
}

// A consulta achou a nota autorizada com outra assinatura: a situação muda,
// mas o XML guardado (que não é o autorizado) sai da nota.
TEST_F(NFSituacao, ConsultaComOutraAssinaturaDeixaANotaSemArquivo)
{
    const int id = InsereNF(65, QStringLiteral("1"), 1, 1, QStringLiteral("XML"), QStringLiteral("'<NFe>local</NFe>'"));
    TRetornoNF r = Retorno(2);
    r.XML.clear();
    // This flag, not the empty XML, is what erases the stored file; the second half of the test
    // sends the same answer without it.
    r.SemArquivo = true;
    ASSERT_TRUE(NovoNFModel()->gravaConsulta(id, r));
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(Texto(id, QStringLiteral("XML")), QStringLiteral("<NULL>"));

    // Sem a marca o XML guardado fica como está.
    const int outra = InsereNF(65, QStringLiteral("1"), 2, 1, QStringLiteral("XML"), QStringLiteral("'<NFe>local</NFe>'"));
    r.SemArquivo = false;
    ASSERT_TRUE(NovoNFModel()->gravaConsulta(outra, r));
    EXPECT_EQ(Texto(outra, QStringLiteral("XML")), QStringLiteral("<NFe>local</NFe>"));
}

// A consulta achou a chave autorizada com outro conteúdo: a nota guarda os
// fatos da SEFAZ (situação própria, cStat, protocolo, o digest no motivo),
// sem o XML daqui; a lista a mostra assim, nunca como autorizada, e uma
// consulta depois ainda a atualiza (cancelada na SEFAZ).
TEST_F(NFSituacao, AutorizadaComOutroConteudoFicaApartada)
{
    // The emission date is today, inside the 2000 to 2100 range used for the list further down.
    const int id = InsereNF(55, QStringLiteral("1"), 7, 1, QStringLiteral("XML, VNF, DATA_EMISSAO"),
                            QStringLiteral("'<NFe>local</NFe>', 98765.43, CURRENT_DATE"));
    TRetornoNF r = Retorno(snOutroConteudo);
    r.XML.clear();
    r.SemArquivo = true;
    r.xMotivo = QStringLiteral("Autorizado o uso da NF-e - com outro conteúdo: o digest autorizado na SEFAZ é 6F7574726F (hexadecimal)");
    ASSERT_TRUE(NovoNFModel()->gravaConsulta(id, r));
    EXPECT_EQ(Situacao(id), int(snOutroConteudo));
    // cStat is still 100, as for an ordinary authorization, so it cannot tell the two apart; the
    // situation does.
    EXPECT_EQ(Texto(id, QStringLiteral("CSTAT")), QStringLiteral("100"));
    EXPECT_EQ(Texto(id, QStringLiteral("NPROT")), QStringLiteral("135240000000001"));
    EXPECT_EQ(Texto(id, QStringLiteral("XML")), QStringLiteral("<NULL>"));
    // The reason is stored in upper case, so the digest is looked for without regard to case.
    EXPECT_TRUE(Texto(id, QStringLiteral("XMOTIVO")).contains(QStringLiteral("6F7574726F"), Qt::CaseInsensitive))
        << Texto(id, QStringLiteral("XMOTIVO")).toStdString();

    QStandardItemModel dados;
    NovoNFModel()->get(dados, 55, 0, QDate(2000, 1, 1), QDate(2100, 1, 1));
    QString status;
    // Columns are found by header text and the row by its ID, so the test does not depend on
    // column order. If the note is not listed, status stays empty and the check after the loops
    // fails.
    for (int l = 0; l < dados.rowCount(); ++l)
        for (int c = 0; c < dados.columnCount(); ++c)
            if (dados.headerData(c, Qt::Horizontal).toString() == QLatin1String("STATUS")) {
                for (int k = 0; k < dados.columnCount(); ++k)
                    if (dados.headerData(k, Qt::Horizontal).toString() == QLatin1String("ID") &&
                        dados.index(l, k).data().toInt() == id)
                        status = dados.index(l, c).data().toString();
            }
    // Checks only the beginning, so the list may add more text after the description.
    EXPECT_TRUE(status.startsWith(QStringLiteral("Autorizada na SEFAZ com outro conteúdo"))) << status.toStdString();
    EXPECT_EQ(DescricaoSituacaoNF(snOutroConteudo), QStringLiteral("autorizada na SEFAZ com outro conteúdo"));

    // cancelada na SEFAZ depois: a consulta ainda a alcança
    TRetornoNF cancelada = Retorno(snCancelada, 101);
    cancelada.XML.clear();
    // The special situation is not final for a query: a later cancellation still moves the note to
    // cancelled.
    ASSERT_TRUE(NovoNFModel()->gravaConsulta(id, cancelada));
    EXPECT_EQ(Situacao(id), int(snCancelada));
}

TEST_F(NFSituacao, InutilizaExcluiEVinculo)
{
    auto m = NovoNFModel();
    const int rejeitada = InsereNF(65, QStringLiteral("1"), 1, 3, QStringLiteral("ID_VENDA"), QStringLiteral("8"));
    // Voiding cleans the text as an answer does: "1352 4000-0001" is stored as 135240000001 and
    // the reason in upper case. It also releases the sale the rejected note was linked to.
    ASSERT_TRUE(m->marcaInutilizada(rejeitada, 102, QStringLiteral("1352 4000-0001"), QStringLiteral("inutilização de número homologado")));
    EXPECT_EQ(Situacao(rejeitada), 6);
    EXPECT_EQ(Texto(rejeitada, QStringLiteral("ID_VENDA")), QStringLiteral("<NULL>"));
    EXPECT_EQ(Texto(rejeitada, QStringLiteral("NPROT")), QStringLiteral("135240000001"));
    EXPECT_EQ(Texto(rejeitada, QStringLiteral("XMOTIVO")), QStringLiteral("INUTILIZAÇÃO DE NÚMERO HOMOLOGADO"));
    EXPECT_FALSE(m->exclui(rejeitada)); // inutilizada é final

    // Exclusão de rascunho leva os filhos junto; autorizada não sai.
    const int rascunho = InsereNF(65, QStringLiteral("1"), 2);
    // One row in each child table, so that the counts below prove the deletion reached all three.
    banco.Executa(QStringLiteral("INSERT INTO NF_PAG (ID_NF, TPAG, VPAG) VALUES (%1, 1, 5)").arg(rascunho));
    banco.Executa(QStringLiteral("INSERT INTO NF_ITENS (ID_NF, NITEM) VALUES (%1, 1)").arg(rascunho));
    banco.Executa(QStringLiteral("INSERT INTO NF_DUP (ID_NF, NDUP, VDUP) VALUES (%1, '001', 5)").arg(rascunho));
    ASSERT_TRUE(m->exclui(rascunho));
    // The marker for a missing row shows the note itself was deleted, not merely emptied.
    EXPECT_EQ(Texto(rascunho, QStringLiteral("ID")), QStringLiteral("<SEM LINHA>"));
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_PAG WHERE ID_NF = %1").arg(rascunho)), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_ITENS WHERE ID_NF = %1").arg(rascunho)), 0);
    EXPECT_EQ(banco.Inteiro(QStringLiteral("SELECT COUNT(*) FROM NF_DUP WHERE ID_NF = %1").arg(rascunho)), 0);
    const int autorizada = InsereNF(65, QStringLiteral("1"), 3, 2);
    EXPECT_FALSE(m->exclui(autorizada));
    EXPECT_EQ(Situacao(autorizada), 2);

    // Vínculo em qualquer situação; desvincular sem vínculo também dá certo.
    EXPECT_TRUE(m->vincula(autorizada, 77));
    EXPECT_EQ(Texto(autorizada, QStringLiteral("ID_VENDA")), QStringLiteral("77"));
    // Linking again replaces sale 77 with 78; there is no need to unlink first.
    EXPECT_TRUE(m->vincula(autorizada, 78));
    EXPECT_EQ(Texto(autorizada, QStringLiteral("ID_VENDA")), QStringLiteral("78"));
    EXPECT_TRUE(m->desvinculaVenda(autorizada));
    // The second call finds the link already empty and still succeeds, so callers may repeat it.
    EXPECT_TRUE(m->desvinculaVenda(autorizada));
    EXPECT_EQ(Texto(autorizada, QStringLiteral("ID_VENDA")), QStringLiteral("<NULL>"));
    // The ids are positive and pass the argument check; the false result comes from there being no
    // such note.
    EXPECT_FALSE(m->vincula(99999, 1));
}

TEST_F(NFSituacao, GravaDestinatarioLimpaOsTextos)
{
    const int id = InsereNF(65, QStringLiteral("1"), 1);
    // The document keeps only its digits. The name loses its outer spaces, has the double space
    // inside reduced to one, and goes to upper case with the accent kept.
    ASSERT_TRUE(NovoNFModel()->gravaDestinatario(id, QStringLiteral("529.982.247-25"), QStringLiteral("  josé  da silva ")));
    EXPECT_EQ(Texto(id, QStringLiteral("DEST_CNPJCPF")), QStringLiteral("52998224725"));
    EXPECT_EQ(Texto(id, QStringLiteral("DEST_XNOME")), QStringLiteral("JOSÉ DA SILVA"));
}

} // namespace

}  // namespace nf_situacao_test
