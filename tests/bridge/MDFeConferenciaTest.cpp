// Conferência de um MDF-e antes da transmissão (todas as regras quebradas,
// na ordem) e a montagem do documento do motor a partir do banco.
#include "bridge/QuorDoxMDFe.h"
#include "bridge/QuorDoxPreencheNF.h"
#include "fiscal/mdfe/DoxMDFe.h"
#include "fiscal/mdfe/DoxMDFeManifestos.h"
#include "tests/bridge/SefazFalsaMDFe.h"

#include <QSet>

#include <gtest/gtest.h>

namespace md_fe_conferencia_test {

using namespace SefazFalsaMDFe;

namespace {

// Runs the check on one stored manifest and turns its message into a list, so the tests can
// compare the exact set of broken rules and their order.
class MDFeConferencia : public TestePonteMDFe {
protected:
    // As linhas "- ..." da mensagem da conferência.
    QStringList Quebradas(int id)
    {
        QString mensagem;
        const bool ok = ValidaMDFe(Linha(id), mensagem);
        // An empty list means the manifest passed. The message is parsed just when ValidaMDFe
        // returned false.
        if (ok) return {};
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("O MDF-e não pode ser transmitido:\r\n\r\n")));
        // Skipping empty parts drops the blank line after the heading, so the heading is the first
        // item and is removed next. A heading followed by two rules splits into three parts and
        // leaves two.
        QStringList linhas = mensagem.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        linhas.removeFirst();
        return linhas;
    }
    void Sql(const QString& sql) { banco.Executa(sql); }
};

} // namespace

TEST_F(MDFeConferencia, ManifestoProntoPassaERegrasQuebradasSaemNaOrdem)
{
    // The ready manifest breaks no rule. The other tests rely on this: whatever they find comes
    // from what they changed.
    EXPECT_EQ(Quebradas(MDFPronto()), QStringList());

    // Sem filhos, sem placa e sem tara: as linhas na ordem da tabela.
    const int vazio = Inserir(QStringLiteral("INSERT INTO MDFE (MODELO, SERIE, NMDF, SITUACAO, TPEMIT, MODAL, TPAMB, "
                                             "TPEMIS, UFINI, UFFIM, VEIC_TPROD, VEIC_TPCAR, CUNID, QCARGA, VCARGA) "
                                             "VALUES (58, 1, 900, 0, 2, 1, 2, 1, 'SP', 'RJ', 3, 2, 1, 1, 1) RETURNING ID"));
    // The lists are compared item by item, so the order counts too: the missing driver has to come
    // between the vehicle rules and the unloading rule.
    EXPECT_EQ(Quebradas(vazio),
              (QStringList{QStringLiteral("- Nenhum município de carregamento (o leiaute exige pelo menos um)."),
                           QStringLiteral("- Veículo: placa não informada."),
                           QStringLiteral("- Veículo: tara não informada."),
                           QStringLiteral("- Nenhum condutor informado (o leiaute exige pelo menos um)."),
                           QStringLiteral("- Nenhum município de descarga (o leiaute exige pelo menos um).")}));
}

TEST_F(MDFeConferencia, TabelaDeRegras)
{
    // One row of the table: what to change in a ready manifest and the complete list of rules that
    // must then break. An extra broken rule fails the case as much as a missing one.
    struct Caso {
        const char* nome;
        QString colunas, valores; // trocas na linha do MDFE
        QString depois;           // SQL depois de gravar (%1 = id)
        QStringList esperado;
    };
    // A well-formed key of model 57. The case that stores it as model 55 needs a valid key, so
    // that the model mismatch is reported and not an invalid key.
    const QString chaveCTe = MontarChaveAcesso(35, QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone("America/Sao_Paulo")),
                                               TCertificadosTeste::CNPJEmpresa(), 1, 5, 1, 10000001, 57);
    // In the key case the ready manifest already has document 1, and the inserts add 2, 3 and 4.
    // ChaveNFe(322) is valid and goes unreported as document 2, '1234' is the invalid document 3,
    // and the model 57 key is document 4.
    const std::vector<Caso> casos = {
        {"RENAVAM curto", QStringLiteral("VEIC_RENAVAM"), QStringLiteral("'12345678'"), QString(),
         {QStringLiteral("- Veículo: RENAVAM inválido — são de 9 a 11 dígitos, ou deixe em branco.")}},
        {"outro ambiente", QStringLiteral("TPAMB"), QStringLiteral("1"), QString(),
         {QStringLiteral("- O MDF-e foi criado no outro ambiente (produção × homologação) e as Configurações estão em "
                         "HOMOLOGAÇÃO — rejeição 252. Crie um MDF-e novo neste ambiente.")}},
        {"globalizado com UFs diferentes e NF-e", QStringLiteral("TPEMIT"), QStringLiteral("3"), QString(),
         {QStringLiteral("- No emitente de CT-e globalizado (tipo 3) a UF de início e a de fim têm de ser a MESMA — "
                         "rejeição 541.")}},
        {"transportadora com NF-e e seguro sem nada", QStringLiteral("TPEMIT"), QStringLiteral("1"),
         QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, NAPOL, RESPSEG) VALUES (%1, '123', 1)"),
         {QStringLiteral("- Tipo de emitente 1 (transportadora) não aceita NF-e, e há 1 chave(s) de NF-e lançada(s) — "
                         "rejeição 638."),
          QStringLiteral("- Seguro 1: o nome da seguradora é obrigatório neste tipo de emitente."),
          QStringLiteral("- Seguro 1: o CNPJ da seguradora é obrigatório neste tipo de emitente.")}},
        {"carga própria com seguradora pela metade", QString(), QString(),
         QStringLiteral("INSERT INTO MDFE_SEGURO (ID_MDFE, XSEG, NAPOL, RESPSEG) VALUES (%1, 'SEGURADORA', '1', 2)"),
         {QStringLiteral("- Seguro 1: informe o nome E o CNPJ da seguradora, ou nenhum dos dois — com só um deles a "
                         "seguradora some do XML sem aviso."),
          QStringLiteral("- Seguro 1: informe o CPF/CNPJ do contratante responsável.")}},
        {"chave inválida e modelo trocado",
         QString(), QString(),
         QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) SELECT ID, 55, '%2' FROM "
                        "MDFE_DESCARGA WHERE ID_MDFE = %1; INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) "
                        "SELECT ID, 55, '1234' FROM MDFE_DESCARGA WHERE ID_MDFE = %1; INSERT INTO MDFE_DESC_DOC "
                        "(ID_DESCARGA, MODELO, CHAVE) SELECT ID, 55, '%3' FROM MDFE_DESCARGA WHERE ID_MDFE = %1")
             .arg(QStringLiteral("%1"), ChaveNFe(322), chaveCTe),
         {QStringLiteral("- Descarga 1, documento 3: chave de acesso inválida."),
          QStringLiteral("- Descarga 1, documento 4: o modelo gravado não é o das posições 21-22 da chave.")}},
        {"unidade, quantidade, valor, RNTRC e CIOT", QStringLiteral("CUNID, QCARGA, VCARGA, RNTRC, CIOT"),
         QStringLiteral("3, 0, 0, '123', '123456789012'"), QString(),
         {QStringLiteral("- Unidade de medida da carga inválida: o MDF-e só aceita KG e TON (o XSD enumera 01 e 02)."),
          QStringLiteral("- Quantidade total da carga não informada."), QStringLiteral("- Valor total da carga não informado."),
          QStringLiteral("- RNTRC inválido: são 8 dígitos, ou deixe em branco."),
          QStringLiteral("- CIOT informado sem o CPF/CNPJ do responsável — o leiaute exige os dois juntos.")}},
    };
    for (const Caso& c : casos) {
        // A new manifest for each case, so changes do not pile up from one case to the next.
        const int id = MDFPronto(0, c.colunas, c.valores);
        // arg(id) fills every %1 at once, and the text is then split so that each statement runs
        // by itself. The key case had already used arg for its keys, which is why it passes a
        // literal "%1" as the first value: it keeps the marker alive for this call.
        if (!c.depois.isEmpty())
            for (const QString& s : c.depois.arg(id).split(QStringLiteral("; "))) Sql(s);
        EXPECT_EQ(Quebradas(id), c.esperado) << c.nome;
    }
}

TEST_F(MDFeConferencia, EmpresaIncompletaNasConfiguracoes)
{
    const int id = MDFPronto();
    // The municipality code starts with 33 while the codes of SP start with 35, which is the
    // mismatch reported as rejection 226.
    Config->SetCodMunic(3304557); // Rio de Janeiro com a UF SP
    Config->SetCEP(1001000);      // CEP começando com 0 passa
    Config->SetIE(QString());
    // The state registration is reported first although it was cleared last: the order is that of
    // the rules. The CEP adds no line, since as a number 01001000 loses its leading zero and
    // becomes 1001000.
    EXPECT_EQ(Quebradas(id),
              (QStringList{QStringLiteral("- Inscrição estadual da empresa não preenchida em Configurações."),
                           QStringLiteral("- O código IBGE do município da empresa não é da UF informada em "
                                          "Configurações — rejeição 226.")}));
}

TEST_F(MDFeConferencia, MontagemDoBancoEMesmaChaveComOMesmoMomento)
{
    // Body and vehicle types 7 and 9 are checked below as trOutros and tcNaoAplicavel, and the
    // CIOT is given without its responsible party on purpose.
    const int id = MDFPronto(0, QStringLiteral("VEIC_TPROD, VEIC_TPCAR, RNTRC, CIOT, CMDF"),
                             QStringLiteral("7, 9, '12345678', '123456789012', 40771234"));
    Sql(QStringLiteral("INSERT INTO MDFE_DESC_DOC (ID_DESCARGA, MODELO, CHAVE) SELECT ID, 65, '%1' FROM MDFE_DESCARGA "
                       "WHERE ID_MDFE = %2")
            .arg(ChaveNFe(400))
            .arg(id));
    // A fixed moment, because the access key carries the year and month of issue; with the current
    // time the two rounds could differ.
    const QDateTime momento(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("America/Sao_Paulo"));
    QStringList ids;
    // Each round builds a new component from the same row, so equal keys can come just from the
    // stored data and the moment, not from something the component remembers.
    for (int vez = 0; vez < 2; ++vez) {
        mdfe::TDoxMDFe componente;
        ConfiguraMDFe(componente);
        MontaMDFe(componente, Linha(id), momento);
        ASSERT_EQ(componente.Manifestos().Count(), 1);
        mdfe::TManifesto& m = componente.Manifestos().Items(0);
        m.GerarXML();
        ids << m.MDFe.infMDFe.Id;
        const mdfe::TMDFe& d = m.MDFe;
        EXPECT_EQ(d.ide.cMDF, 40771234); // o código guardado com o manifesto
        EXPECT_EQ(d.ide.verProc, QStringLiteral("Velmarde ") + Tools->VersaoSistema());
        EXPECT_EQ(d.rodo.veicTracao.tpRod, TTipoRodado::trOutros);
        EXPECT_EQ(d.rodo.veicTracao.tpCar, TTipoCarroceria::tcNaoAplicavel);
        EXPECT_EQ(d.rodo.infANTT.RNTRC, QStringLiteral("12345678"));
        EXPECT_EQ(d.rodo.infANTT.infCIOT.Count(), 0); // sem o responsável, sem o grupo
        ASSERT_EQ(d.infDoc.infMunDescarga.Count(), 1);
        ASSERT_EQ(d.infDoc.infMunDescarga.Items(0).infNFe.Count(), 1); // o modelo 65 não entra
        EXPECT_EQ(d.infDoc.infMunDescarga.Items(0).infNFe.Items(0).chNFe, ChaveNFe());
        // The total follows the documents that went into the XML, one, and not the two rows stored
        // for the unloading point.
        EXPECT_EQ(d.tot.qNFe, 1);
        EXPECT_EQ(d.tot.qCTe, 0);
        EXPECT_EQ(d.tot.cUnid, TUnidMed::uKG);
        EXPECT_EQ(d.Emit.CNPJCPF, TCertificadosTeste::CNPJEmpresa());
        EXPECT_EQ(d.Emit.enderEmit.fone, QStringLiteral("1133334444"));
    }
    EXPECT_EQ(ids[0], ids[1]);
    // The Id is the prefix "MDFe" plus the 44 digits of the key: 4 + 44 = 48.
    EXPECT_EQ(ids[0].size(), 48);
    // Skips the 4 letters of the prefix and 20 digits of the key, landing on positions 21-22,
    // where the key holds the model.
    EXPECT_EQ(ids[0].mid(4 + 20, 2), QStringLiteral("58"));

    // Punctuation is dropped before the digits are counted: ten are accepted, while 5 and 13 give
    // an empty text, so no bad phone reaches the XML.
    EXPECT_EQ(LimpaTelefone(QStringLiteral("(11) 3333-4444")), QStringLiteral("1133334444"));
    EXPECT_EQ(LimpaTelefone(QStringLiteral("12345")), QString());
    EXPECT_EQ(LimpaTelefone(QStringLiteral("1234567890123")), QString());
}

// O código numérico da chave é sorteado quando o MDF-e nasce (nem 3 x nMDF
// nem outra conta do número) e fica com ele: montar de novo dá o mesmo
// código; a chave já gravada do manifesto manda no XML assinado de novo.
TEST_F(MDFeConferencia, CodigoNumericoSorteadoUmaVezPorMDFe)
{
    const QDateTime momento(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("America/Sao_Paulo"));
    Config->LembraNFNumero(58, 1);
    Config->SetNFSerie58(1);
    // Builds the manifest from the database in a new component and returns the code it would put
    // in the key.
    auto monta = [&](int id) {
        mdfe::TDoxMDFe componente;
        ConfiguraMDFe(componente);
        MontaMDFe(componente, Linha(id), momento);
        return componente.Manifestos().Items(0).MDFe.ide.cMDF;
    };
    QSet<int> codigos;
    int ultimo = 0;
    for (int i = 0; i < 6; ++i) {
        // salvar hands back the ID of the new row in ultimo, which is how the rest of the loop
        // finds it.
        ASSERT_TRUE(NovoMDFModel()->Modo(1).MDF(NovoMDFModel()->novo()).salvar(ultimo));
        const std::shared_ptr<IMDF> m = Linha(ultimo);
        SCOPED_TRACE(m->GetNMDF());
        EXPECT_GT(m->GetCMDF(), 0);
        EXPECT_NE(m->GetCMDF(), m->GetNMDF());
        EXPECT_NE(m->GetCMDF(), 3 * m->GetNMDF());
        // Built twice in a row: the code has to be read from the row, since a fresh draw while
        // building would change the key between attempts.
        EXPECT_EQ(monta(ultimo), m->GetCMDF());
        EXPECT_EQ(monta(ultimo), m->GetCMDF());
        codigos << m->GetCMDF();
    }
    // Seis sorteios de 8 algarismos iguais só por defeito.
    EXPECT_GT(codigos.size(), 1);

    // Chave gravada deste MDF-e (modelo, série e número dele): o código dela.
    const std::shared_ptr<IMDF> m = Linha(ultimo);
    // Same series and number as the manifest but another code, 87650123, to tell the code in the
    // key from the one in CMDF.
    const QString chave = MontarChaveAcesso(35, momento, TCertificadosTeste::CNPJEmpresa(), m->GetSERIE(),
                                            m->GetNMDF(), 1, 87650123, 58);
    ASSERT_EQ(chave.size(), 44);
    // Just CHAVE changes and CMDF keeps the drawn code, so the result below shows that the key
    // takes precedence.
    Sql(QStringLiteral("UPDATE MDFE SET CHAVE = '%1' WHERE ID = %2").arg(chave).arg(ultimo));
    EXPECT_EQ(monta(ultimo), 87650123);
}

}  // namespace md_fe_conferencia_test
