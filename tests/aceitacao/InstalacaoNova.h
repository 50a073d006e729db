#pragma once
// Aceitação: o programa como ele sai, numa pasta nova e numa máquina em UTC.
//
// Cada teste começa do zero, como um usuário novo: a pasta do programa só com
// o que a montagem põe ao lado dele (Schemas/, icp-brasil-ca/) e os arquivos
// de serviços com os endereços da autorizadora falsa estrita; a janela
// principal faz a primeira partida dela sem rede (o arquivo do banco, as
// tabelas, os dados iniciais, as tabelas de referência dos arquivos que vêm
// com o programa); criado o arquivo, a gravação passa a assíncrona, como nos
// bancos de teste, só pelo tempo (a gravação forçada do banco criado tem o
// seu teste à parte); o login do GERENTE pela tela de login; as configurações gravadas pelos mesmos Set… que as telas de
// Configurações chamam, com os valores que o usuário digitaria. De teste só
// os endereços da autorizadora (arquivos de serviços) e a AC dela
// ("Autoridades extras (arquivo PEM)"); o serviço do fornecedor aponta para
// uma porta fechada de 127.0.0.1, que é como a máquina sem internet o vê.
//
// Depois, os documentos pelos controladores que as telas chamam, e no fim a
// conferência: cada XML guardado (arquivos e banco) válido pelo esquema
// oficial e com a assinatura conferida; cada impresso um PDF com a chave e o
// protocolo; as situações do banco iguais às da autorizadora.
#include "app/view.principal.h"
#include "tests/support/AutorizadoraEstrita.h"
#include "tests/support/DialogosRoteirizados.h"
#include "tests/support/FusoDaMaquina.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class InstalacaoNova : public TesteComDialogos {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- o que o usuário faz
    // As configurações da empresa e as fiscais, como as telas gravam.
    void ConfiguraComoAsTelas();
    // A AC do certificado A1 de teste entre as "Autoridades extras" (com a da
    // autorizadora), como a loja que confia nela: a assinatura do emitente
    // vale na importação.
    void ConfiaNaACDoCertificadoDeTeste();

    // --- consultas ao banco (conferência)
    // Linhas de uma consulta, colunas separadas por "|".
    QStringList Linhas(const QString& sql) const;
    QString Valor(const QString& sql) const { return Linhas(sql).value(0); }
    // Um comando com RETURNING, confirmado; o primeiro valor devolvido.
    QString Grava(const QString& sql) const;

    // --- conferências do fim
    // Todo XML guardado (arquivos da pasta do programa e colunas XML do
    // banco) válido pelo esquema oficial e com as assinaturas conferidas;
    // devolve quantos conferiu.
    int ConfereXMLsGuardados();
    // A situação de cada NF, CT-e e MDF-e do banco é a da autorizadora (100
    // autorizado, 101 cancelado, 132 encerrado), e cada documento que ela
    // guarda está no banco; cada número inutilizado no banco ela inutilizou.
    void ConfereSituacoesComAAutorizadora();
    // O fim de cada teste: pelo menos tantos XMLs guardados conferidos, as
    // situações iguais às da autorizadora e nenhum pedido recusado por ela.
    void ConfereFim(int minimoXMLs);
    // O documento da chave corrigido por uma carta e cancelado, na autorizadora.
    void ConfereCorrigidoECancelado(const QString& chave);
    // PDFs da pasta do programa cujo texto traz a chave (e o protocolo).
    QStringList PDFsCom(const QString& chave, const QString& protocolo) const;
    // Textos dos diálogos, para as mensagens de falha.
    std::string Dialogos() const;

    TFusoDaMaquina fuso{"UTC"};
    TAutorizadoraEstrita sefaz;
    std::unique_ptr<TPrincipalView> janela;
    // Diálogos da primeira partida (sem rede).
    QStringList dialogosDaPartida;
};
