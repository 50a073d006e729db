# Gerado por scripts/grupos-unity.py: não editar à mão.
# Grupos de compilação conjunta; quem não está aqui compila sozinho.

set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/ArquivoIni.cpp
  ${CMAKE_SOURCE_DIR}/platform/ArquivoPrivado.cpp
  ${CMAKE_SOURCE_DIR}/platform/ArquivosFirebird.cpp
  ${CMAKE_SOURCE_DIR}/platform/Cifra.cpp
  ${CMAKE_SOURCE_DIR}/platform/CodigoBarras.cpp
  ${CMAKE_SOURCE_DIR}/platform/CorreioSMTP.cpp
  ${CMAKE_SOURCE_DIR}/platform/Currency.cpp
  ${CMAKE_SOURCE_DIR}/platform/DocumentosBR.cpp
  PROPERTIES UNITY_GROUP balvex_platform_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/EstadosBR.cpp
  ${CMAKE_SOURCE_DIR}/platform/ImpressoraTermica.cpp
  ${CMAKE_SOURCE_DIR}/platform/PastaPrograma.cpp
  ${CMAKE_SOURCE_DIR}/platform/Processos.cpp
  ${CMAKE_SOURCE_DIR}/platform/QRCode.cpp
  ${CMAKE_SOURCE_DIR}/platform/RelatorioBandas.cpp
  ${CMAKE_SOURCE_DIR}/platform/SaidaImpressao.cpp
  ${CMAKE_SOURCE_DIR}/platform/TextoTipografico.cpp
  PROPERTIES UNITY_GROUP balvex_platform_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/platform/RelatorioDesenho.cpp
  ${CMAKE_SOURCE_DIR}/platform/ValidaGTIN.cpp
  ${CMAKE_SOURCE_DIR}/platform/ValidaIE.cpp
  PROPERTIES UNITY_GROUP balvex_platform_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeArquivos.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeHttpOpenSSL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeOpenSSL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeReport.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxXmlDocument.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxXmlTextoGravado.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeServicos.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeXsLibXml2.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxXmlBase.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxXmlReader.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnConsCad.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnGerador.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnSignature.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTeServicos.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFeServicos.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeUtil.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnConsReciDFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTeConfiguracoes.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTeDACTEClass.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteRetInutCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFeConfiguracoes.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeWebService.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnConsStatServ.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnConversao.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxDFeDANFeReport.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeConfiguracoes.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnEventoNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DFeReportFortes.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/RelatorioDFe.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeConfiguracoes.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeConsReciDFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnDistDFeInt.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.Classes.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.ConsSit.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.XmlWriterDocs.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFeWebServices.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnProcDFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeWebServicesAutorizacao.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeWebServicesCSC.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnAdmCSCNFCe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnConsSitNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnEnvEventoNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFe.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/engine/DoxDFeSSL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnRetEnvEventoNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxNFeImpressaoComponente.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_7)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTeWebServices.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteConsSitCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteInutCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteProcCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteRetEventoCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.EventoClass.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.XmlReader.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFeManifestos.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_8)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteEventoCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.RetConsSit.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_9)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeNotasFiscais.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeR.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeRImposto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeRReforma.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeRTributos.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_10)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/DoxCTeConhecimentos.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.RetEnvEvento.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_11)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeQRCode.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeRProduto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWReforma.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_12)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeR.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.EnvEvento.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_13)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWImposto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DAInutRL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DAMDFeRL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DANFeEventoRL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxNFeDANFCeFortesA4.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxNFeDANFeClasses.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_14)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeW.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DANFeRLComum.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DANFeRLPaisagem.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DANFeRLSimplificado.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxNFeDANFeRL.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_15)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWProduto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DANFeRLRetrato.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxNFeDANFCeFortes.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_16)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeW.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeEventoRL.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_17)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeWNormal.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeRLRetratoCorpo.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_18)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeWImposto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeRLRetratoModais.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_19)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWTributos.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeInutRL.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DAMDFeRLRetrato.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DoxCTeDACTeRL.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_20)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnInutNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeRLRetratoA5.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DAMDFeEventoRL.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_21)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnRetAdmCSCNFCe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/printouts/DACTeRLRetrato.cpp
  PROPERTIES UNITY_GROUP balvex_fiscal_22)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/data/LeitorCSV.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorApi.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorApiRelatorios.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorArquivos.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorCore.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDiagnostico.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorPermissoes.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchema.cpp
  ${CMAKE_SOURCE_DIR}/data/referencia/MunicipiosPadrao.cpp
  PROPERTIES UNITY_GROUP balvex_data_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/data/QuorComandos.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDB.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDBBackup.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDBEstrutura.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDBListas.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDBReferencia.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaCTeMDFe.cpp
  ${CMAKE_SOURCE_DIR}/data/model.permissao.cpp
  PROPERTIES UNITY_GROUP balvex_data_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/data/FirebirdCliente.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorApiArquivos.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorConfig.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaCadastros.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaCompras.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaNF.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaReferencia.cpp
  ${CMAKE_SOURCE_DIR}/data/model.auditoria.cpp
  PROPERTIES UNITY_GROUP balvex_data_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/data/QuorApresentador.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDialogos.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorEntradaComZero.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorNavegacao.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorProgresso.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorSchemaVendas.cpp
  ${CMAKE_SOURCE_DIR}/data/referencia/CFOPPadrao.cpp
  ${CMAKE_SOURCE_DIR}/data/thread.restaura.cpp
  PROPERTIES UNITY_GROUP balvex_data_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/consultas.lista_compras.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.limites_valores.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/controller.nf_contingencia.cpp
  PROPERTIES UNITY_GROUP balvex_models_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/thread.migracao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/consultas.cliente_fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxCTeEventos.cpp
  PROPERTIES UNITY_GROUP balvex_models_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/controller.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto_grupo.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.despesa_grupo.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/controller.cte_importa.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/model.cte_evento.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/model.mdf_evento.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxMDFeDados.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxTermica.cpp
  PROPERTIES UNITY_GROUP balvex_models_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/QuorSinais.cpp
  ${CMAKE_SOURCE_DIR}/app/controller.migracao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.etiqueta.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.produto_grupo.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.usuario.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/dbo.mdf.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/controller.nf_contabilidade.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_item_impostos.cpp
  PROPERTIES UNITY_GROUP balvex_models_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.trib.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.vendedor.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.caixa_abertura.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.conta_pagar.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.despesa.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.despesa_grupo.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.sangria.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/controller.cte_contabilidade.cpp
  PROPERTIES UNITY_GROUP balvex_models_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/controller.cliente.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/controller.produto.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.caixa_item.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.venda.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.venda_item.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/controller.nf_substituicao.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxValidaNF.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/dbo.pedido.cpp
  PROPERTIES UNITY_GROUP balvex_models_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/QuorEtiqueta.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.cliente.cpp
  ${CMAKE_SOURCE_DIR}/pos/dbo.tipo_venda.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/dbo.nf_texto.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/dbo.item_restaurante.cpp
  PROPERTIES UNITY_GROUP balvex_models_7)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.produto.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/controller.nf.cpp
  PROPERTIES UNITY_GROUP balvex_models_8)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/nfe/dbo.nf.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDox.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxEventosNF.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/pizza.montagem.cpp
  PROPERTIES UNITY_GROUP balvex_models_9)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/nfe/dbo.nf_item.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxDistribuicao.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxNF.cpp
  PROPERTIES UNITY_GROUP balvex_models_10)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/cte/controller.cte.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxMDFe.cpp
  PROPERTIES UNITY_GROUP balvex_models_11)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/controller.mdf.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxMDFeEventos.cpp
  PROPERTIES UNITY_GROUP balvex_models_12)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/pos/model.ajuste_carrinho.cpp
  ${CMAKE_SOURCE_DIR}/purchases/controller.entrada_xml.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/cupom.restaurante.cpp
  PROPERTIES UNITY_GROUP balvex_models_13)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/documento/controller.documento.cpp
  ${CMAKE_SOURCE_DIR}/issuing/documento/importa_proprio.cpp
  PROPERTIES UNITY_GROUP balvex_models_14)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxCTeEnvio.cpp
  ${CMAKE_SOURCE_DIR}/purchases/controller.dfe_distribuicao.cpp
  PROPERTIES UNITY_GROUP balvex_models_15)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/thread.inicio.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto_trib.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.usuario.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/thread.trib_get.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.pos_comum.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/model.cte_filhos.cpp
  ${CMAKE_SOURCE_DIR}/issuing/documento/model.documento_comum.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxConsultas.cpp
  PROPERTIES UNITY_GROUP balvex_models_16)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.grupo_descricao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.trib.cpp
  ${CMAKE_SOURCE_DIR}/pos/controller.venda.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.venda_item_relatorios.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/model.cte_contabilidade.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_comum.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxConfigura.cpp
  ${CMAKE_SOURCE_DIR}/purchases/model.entrada_xml.cpp
  PROPERTIES UNITY_GROUP balvex_models_17)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto_listas.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.trib_inter.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.vendedor.cpp
  ${CMAKE_SOURCE_DIR}/issuing/documento/model.doc_evento.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_import.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/controller.faturamento.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/model.item_restaurante.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/restaurante.comum.cpp
  PROPERTIES UNITY_GROUP balvex_models_18)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.cliente_fornecedor_comum.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.etiqueta.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/thread.produto_get.cpp
  ${CMAKE_SOURCE_DIR}/pos/controller.cupom.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.balanco.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/model.mdf_filhos.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxDadosNF.cpp
  PROPERTIES UNITY_GROUP balvex_models_19)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_venda.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxEmail.cpp
  PROPERTIES UNITY_GROUP balvex_models_20)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.cliente.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxImprimeNF.cpp
  PROPERTIES UNITY_GROUP balvex_models_21)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/model.migracao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/controller.fiscal.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_pag.cpp
  PROPERTIES UNITY_GROUP balvex_models_22)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxCTe.cpp
  PROPERTIES UNITY_GROUP balvex_models_23)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto_lote.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.caixa_movimento.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.venda.cpp
  ${CMAKE_SOURCE_DIR}/issuing/documento/model.documento_envio.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/model.pedido.cpp
  PROPERTIES UNITY_GROUP balvex_models_24)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxComum.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxMDFeImprime.cpp
  PROPERTIES UNITY_GROUP balvex_models_25)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/pos/model.caixa_item.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxCTeImprime.cpp
  PROPERTIES UNITY_GROUP balvex_models_26)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/model.mdf_desc_doc.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxPreencheNF.cpp
  PROPERTIES UNITY_GROUP balvex_models_27)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/model.produto_vinculo.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.parcela.cpp
  PROPERTIES UNITY_GROUP balvex_models_28)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_ref.cpp
  ${CMAKE_SOURCE_DIR}/purchases/model.dfe_distribuicao.cpp
  PROPERTIES UNITY_GROUP balvex_models_29)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_substituicao.cpp
  ${CMAKE_SOURCE_DIR}/purchases/model.entrada_xml_item.cpp
  PROPERTIES UNITY_GROUP balvex_models_30)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/QuorFabricaTelas.cpp
  ${CMAKE_SOURCE_DIR}/widgets/QuorNavegador.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_cest.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_cliente.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.janelas_caixa.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/view.mdf_janela.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_transportadora_busca.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/libBuscasRestaurante.cpp
  PROPERTIES UNITY_GROUP balvex_ui_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/view.sobre.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_base.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_vendedor.cpp
  ${CMAKE_SOURCE_DIR}/issuing/documento/view.doc_lista.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/view.busca_chave.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.gerador_chaves_fiscais.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/libTelaRestaurante.cpp
  PROPERTIES UNITY_GROUP balvex_ui_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/view.input_valor.cpp
  ${CMAKE_SOURCE_DIR}/app/QuorTelas.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.cliente_cadastro.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.lista_cliente_fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.abertura_caixa.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.ajuste_preco.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.sangria.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_relatorio_envio_xml.cpp
  PROPERTIES UNITY_GROUP balvex_ui_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/libTecladoPrincipal.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/CadastrosTelas.cpp
  ${CMAKE_SOURCE_DIR}/pos/CaixaTelas.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/view.cte_eventos.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/MDFeTelas.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/view.mdf_eventos.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_eventos.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/RestauranteTelas.cpp
  PROPERTIES UNITY_GROUP balvex_ui_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/libServicosFiscaisProduto.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_ncm.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/CTeTelas.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/view.cte_cadastro_dicas.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/NFTelas.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_cadastro_cenario.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_cadastro_dicas.cpp
  ${CMAKE_SOURCE_DIR}/purchases/ComprasTelas.cpp
  PROPERTIES UNITY_GROUP balvex_ui_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/QuorApresentadorQt.cpp
  ${CMAKE_SOURCE_DIR}/widgets/QuorRelatorio.cpp
  ${CMAKE_SOURCE_DIR}/widgets/libCombos.cpp
  ${CMAKE_SOURCE_DIR}/app/QuorRegistroTela.cpp
  ${CMAKE_SOURCE_DIR}/app/libReiniciador.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/libColunasGrade.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.vendas_bandeira.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_cadastro_impostos.cpp
  PROPERTIES UNITY_GROUP balvex_ui_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/QuorTeclado.cpp
  ${CMAKE_SOURCE_DIR}/app/view.change_log.cpp
  ${CMAKE_SOURCE_DIR}/app/view.inicio.cpp
  ${CMAKE_SOURCE_DIR}/app/view.usuario.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.cadastro_simples.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.trib.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_lista.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.mesa.cpp
  PROPERTIES UNITY_GROUP balvex_ui_7)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/view.auditoria.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.cliente.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.trib_cadastro.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.balanco.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.mesa_item.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.pedido.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.pizza.cpp
  PROPERTIES UNITY_GROUP balvex_ui_8)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/libFiltroProduto.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.ajuste_trib_inter.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.cadastro_cliente_fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.fornecedor_cadastro.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.produto_grupo.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.caixa_fechar_venda.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/view.mdf_encerra.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.itens_base.cpp
  PROPERTIES UNITY_GROUP balvex_ui_9)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/libBotao.cpp
  ${CMAKE_SOURCE_DIR}/widgets/view.input_doc.cpp
  ${CMAKE_SOURCE_DIR}/widgets/view.input_memo.cpp
  ${CMAKE_SOURCE_DIR}/widgets/view.input_texto.cpp
  ${CMAKE_SOURCE_DIR}/widgets/view.padrao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.vendedor.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.caixa_movimento.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.despesa_grupo.cpp
  PROPERTIES UNITY_GROUP balvex_ui_10)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/QuorJanelaTela.cpp
  ${CMAKE_SOURCE_DIR}/widgets/QuorTextoTela.cpp
  ${CMAKE_SOURCE_DIR}/app/view.config_dados.cpp
  ${CMAKE_SOURCE_DIR}/app/view.login.cpp
  ${CMAKE_SOURCE_DIR}/app/view.permissao.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.busca_produto.cpp
  PROPERTIES UNITY_GROUP balvex_ui_11)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/view.grade_titulos.cpp
  ${CMAKE_SOURCE_DIR}/purchases/view.importa_estoque_xml_cadastro.cpp
  PROPERTIES UNITY_GROUP balvex_ui_12)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/view.config_fiscal.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.ajuste_trib_produdo.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.produto_cadastro.cpp
  PROPERTIES UNITY_GROUP balvex_ui_13)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/RelatorioVisualizador.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.contas_pagar.cpp
  PROPERTIES UNITY_GROUP balvex_ui_14)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/app/view.config.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.caixa.cpp
  PROPERTIES UNITY_GROUP balvex_ui_15)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/widgets/view.vendas_comum.cpp
  ${CMAKE_SOURCE_DIR}/app/view.principal.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/view.etiqueta.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.relatorio.cpp
  PROPERTIES UNITY_GROUP balvex_ui_16)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/masterdata/view.produto.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/view.cte_cadastro_valores.cpp
  PROPERTIES UNITY_GROUP balvex_ui_17)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/aceitacao/AutorizadoraEstritaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/aceitacao/InstalacaoNova.cpp
  PROPERTIES UNITY_GROUP test_aceitacao_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/aceitacao/NotasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/aceitacao/PrimeiraPartidaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/aceitacao/TransporteTest.cpp
  PROPERTIES UNITY_GROUP test_aceitacao_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/DialogosSoPeloApresentadorTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/PrincipalTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/ReiniciadorTest.cpp
  PROPERTIES UNITY_GROUP test_app_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/EncerramentoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/ErroInesperadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/MigracaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/SuporteTest.cpp
  PROPERTIES UNITY_GROUP test_app_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/AuditoriaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/PermissaoTelaTest.cpp
  PROPERTIES UNITY_GROUP test_app_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/InicioTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/TelasTest.cpp
  PROPERTIES UNITY_GROUP test_app_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/ConfigTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/LoginTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/NovidadesTest.cpp
  PROPERTIES UNITY_GROUP test_app_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/app/FechaTelasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/InicioTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/app/MenuTest.cpp
  PROPERTIES UNITY_GROUP test_app_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/arquitetura/CodigoFonte.cpp
  ${CMAKE_SOURCE_DIR}/tests/arquitetura/SubsistemasTest.cpp
  PROPERTIES UNITY_GROUP test_arquitetura_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/arquitetura/CamadasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/arquitetura/ConfigPapeisTest.cpp
  PROPERTIES UNITY_GROUP test_arquitetura_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/bridge/ConfiguracaoPonteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/DistribuicaoPonteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/EntregaDANFCeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/EnvioGuardadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/MDFeConfiguraTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/StatusJanelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/TransmissaoNFTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/ValidaNFTest.cpp
  PROPERTIES UNITY_GROUP test_bridge_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/bridge/CTeConfiguracaoEmailTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/CTeEventosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/CTeTransmissaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/CertificadoDecifradoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/ConsultasPonteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/PreencheNFTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/TotaisNFVendaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/TransporteComFalhasTest.cpp
  PROPERTIES UNITY_GROUP test_bridge_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/bridge/EmailPonteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/ImpressaoNFTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/MDFeConcorrenteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/MDFeConferenciaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/MDFeEventosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/MDFeTransmissaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/TransporteLinhaConcorrenteTest.cpp
  PROPERTIES UNITY_GROUP test_bridge_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/bridge/AutorizadoraComMemoriaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/CTeValidacaoMontagemTest.cpp
  PROPERTIES UNITY_GROUP test_bridge_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/bridge/EventosNFTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/bridge/TransmissaoConcorrenteTest.cpp
  PROPERTIES UNITY_GROUP test_bridge_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/data/QuorProgressoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorSchemaTest.cpp
  PROPERTIES UNITY_GROUP test_data_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/data/BackupTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/ConfigEmpresaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/DiagnosticoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/EscritaRelativaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/EstruturaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/ListasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorDBTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/TransacaoTest.cpp
  PROPERTIES UNITY_GROUP test_data_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/data/ApiClienteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/ApiRelatoriosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/AtualizaSistemaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/AuditoriaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/CargaReferenciaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/ComandosGuardadosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/PermissaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/RestauraTest.cpp
  PROPERTIES UNITY_GROUP test_data_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/data/ParametrosNomeadosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorArquivosFirebirdTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorArquivosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorConfigTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/QuorCoreTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/data/SenhaCertificadoTest.cpp
  PROPERTIES UNITY_GROUP test_data_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/ConfiguracoesCTeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/ConversaoCTeTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_cte_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/EscritaCTeGruposTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/InutProcCTeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/LeituraCTeTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_cte_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/ComponenteCTeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/ServicosCTeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_cte/TabelaServicosCTeTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_cte_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/CampoMontadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/ChaveAcessoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/ConversaoDFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/FormatacaoCampoUtf8Test.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/ConfiancaTlsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/ConfiguracoesTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/DFeBaseTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/DistribuicaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/GeradorTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/AssinaturaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/GravacaoDiretaXmlTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/TransporteHttpsTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/XmlDocumentTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/RepositorioPKCS11Test.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/XmlReaderTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/XmlWriterTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/EscritaCampoVazioTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/SegurancaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/WebServiceTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/LeitorTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/MensagensTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/TransporteTentativaTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/FusoEmissaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/RobustezTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/StatusServicoTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_engine_7)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeEscritaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeEventoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeLeituraTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_mdfe_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeComponenteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeModalTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeServicosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_mdfe/MDFeTabelaServicosTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_mdfe_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/ComponenteNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/EventoNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/ImpressaoBaseTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/InutNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeEscritaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeICMSTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeLeituraTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeModeloTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_nfe_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/AutorizadoraEstritaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/DistribuicaoNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeProdutoDetalheTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeReformaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/RetornoNFeTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_nfe_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/AutorizacaoNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/EventosNFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_nfe/NFeTributosTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_nfe_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/AjudantesRelatorioTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DACTeA5Test.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/PaginasDFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/TextosImpressaoTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DAMDFeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DANFCeBobinaTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DACTeModaisTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DANFCeA4Test.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DACTeEventoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DANFePaisagemTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DACTeInutTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DACTeRetratoTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DANFeColunasItensTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_printouts/DANFeRetratoTest.cpp
  PROPERTIES UNITY_GROUP test_fiscal_printouts_6)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTDadosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTEventosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTNumeracaoConcorrenteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTTransmissaoTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_cte_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTContabilidadeModeloTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTContabilidadePacoteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTControllerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTEventosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTExportacaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTFilhosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTImportaClonaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTImportaControladorTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_cte_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTImportaXmlTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTListaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_cte/CTeCadastroViewTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_cte_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFControllerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFImportaXMLTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_mdfe_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFDescDocTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFEventosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFFilhosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFImprimeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFNumeracaoConcorrenteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFRegistroTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_mdfe_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFEncerraViewTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFRetornoTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_mdfe_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/ConfereEventoProprioTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFCadastroTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFImportaClonaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_mdfe/MDFListaTelaTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_mdfe_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/CaosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/DiaNoBalcaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/ReenvioSemRespostaTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_nfe_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFCadastroTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFEventosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFListaTelaTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_nfe_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFContabilidadeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFControllerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFFilhosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFImportaClonaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFSituacaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NumeracaoConcorrenteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/RegistrosNFTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_nfe_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFEnviosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFImportaXMLTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFTransportadoraBuscaTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_nfe_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFEnvioGuardadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFItensTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/issuing_nfe/NFVendaTest.cpp
  PROPERTIES UNITY_GROUP test_issuing_nfe_5)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/masterdata/DescricaoProdutoTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/EtiquetaDesenhoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/EtiquetasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/LimitesPrecoProdutoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/ListasBalancaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/ProdutoModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/RelatoriosProdutosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/UsuarioTest.cpp
  PROPERTIES UNITY_GROUP test_masterdata_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/masterdata/BuscaDialogosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/BuscaProdutoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/ClienteModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/ClienteTelasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/EtiquetaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/FornecedorTelasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/GruposProdutosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TribTelasTest.cpp
  PROPERTIES UNITY_GROUP test_masterdata_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/masterdata/FiscalControllerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/FornecedorModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/ProdutoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TelaCadastroProdutoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TelaProdutosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TribInterProdutoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TribModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/masterdata/TribTest.cpp
  PROPERTIES UNITY_GROUP test_masterdata_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/platform/ApoioCompartilhadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/ArquivoPrivadoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/CurrencyTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/DocumentosBRTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/EstadosBRTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/RelatorioBandasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/ValidaIETest.cpp
  PROPERTIES UNITY_GROUP test_platform_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/platform/ArquivoIniTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/RelatorioTextoDispostoTest.cpp
  PROPERTIES UNITY_GROUP test_platform_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/pos/AjusteCarrinhoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/CaixaAberturaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/CarrinhoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ContasPagarTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/CupomCaixaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/CupomTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/DiaDoCaixaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/MovimentoCaixaTest.cpp
  PROPERTIES UNITY_GROUP test_pos_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/pos/CaixaLeituraTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/CaixaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ContasPagarTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/DespesasTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/FechaVendaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ItensVendaTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ListaVendasTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ModelosRelatorioVendasTest.cpp
  PROPERTIES UNITY_GROUP test_pos_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/pos/PagamentosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/PapeisConfigTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/ParcelasTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/RelatoriosModelosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/RelatoriosTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/SangriaMovimentoTelaTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/UsoConexaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/VendedorDespesaTest.cpp
  PROPERTIES UNITY_GROUP test_pos_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/pos/VendaControllerTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/pos/VendaModelosTest.cpp
  PROPERTIES UNITY_GROUP test_pos_4)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/primeirouso/PartidaSemRedeTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/primeirouso/ReinicioTest.cpp
  PROPERTIES UNITY_GROUP test_primeirouso_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/restaurant/MesaTelasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/restaurant/PedidoTelasTest.cpp
  PROPERTIES UNITY_GROUP test_restaurant_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/restaurant/CupomRestauranteTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/restaurant/ItemRestauranteModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/restaurant/MesaItemModelTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/restaurant/PedidoModelTest.cpp
  PROPERTIES UNITY_GROUP test_restaurant_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/support/Ferramentas.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServidorFirebird.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServidorHttpsFalso.cpp
  PROPERTIES UNITY_GROUP balvex_test_support_1)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/support/AutorizadoraEstrita.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/CertificadosTeste.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/PastaTemporaria.cpp
  PROPERTIES UNITY_GROUP balvex_test_support_2)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/support/BancoTeste.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/DialogosRoteirizados.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ServidorFalso.cpp
  PROPERTIES UNITY_GROUP balvex_test_support_3)
set_source_files_properties(
  ${CMAKE_SOURCE_DIR}/tests/widgets/BotaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/DialogosTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/InputJanelasTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/ModelosRelatorioTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/PadraoViewTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/RelatorioImpressaoTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/widgets/TextoTelaTest.cpp
  PROPERTIES UNITY_GROUP test_widgets_1)

# Com "using" no escopo do arquivo: vão por último no grupo.
set(BALVEX_UNITY_ULTIMOS
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.XmlWriterDocs.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeWebServicesAutorizacao.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteRetEventoCTe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/DoxNFeNotasFiscais.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.RetConsSit.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/mdfe/DoxMDFe.RetEnvEvento.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnRetEnvEventoNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeR.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeW.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeWNormal.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/cte/pcteCTeWImposto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWReforma.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWImposto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeW.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWProduto.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnNFeWTributos.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnInutNFe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/nfe/pcnRetAdmCSCNFCe.cpp
  ${CMAKE_SOURCE_DIR}/fiscal/engine/pcnGerador.cpp
  ${CMAKE_SOURCE_DIR}/data/FirebirdCliente.cpp
  ${CMAKE_SOURCE_DIR}/data/QuorDB.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/model.mdf_filhos.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/model.cte_filhos.cpp
  ${CMAKE_SOURCE_DIR}/bridge/QuorDoxMDFeImprime.cpp
  ${CMAKE_SOURCE_DIR}/issuing/mdfe/model.mdf_desc_doc.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_pag.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/cupom.restaurante.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.parcela.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/model.cte_contabilidade.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_venda.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.cliente.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/controller.faturamento.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/model.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.caixa_item.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_ref.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/model.nf_substituicao.cpp
  ${CMAKE_SOURCE_DIR}/pos/model.venda.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.cliente.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/dbo.nf.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/dbo.nf_item.cpp
  ${CMAKE_SOURCE_DIR}/masterdata/dbo.fornecedor.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_cadastro_cenario.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_cadastro_impostos.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_lista.cpp
  ${CMAKE_SOURCE_DIR}/purchases/view.importa_estoque_xml_cadastro.cpp
  ${CMAKE_SOURCE_DIR}/issuing/nfe/view.nf_relatorio_envio_xml.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.contas_pagar.cpp
  ${CMAKE_SOURCE_DIR}/app/view.config_fiscal.cpp
  ${CMAKE_SOURCE_DIR}/pos/view.relatorio.cpp
  ${CMAKE_SOURCE_DIR}/issuing/cte/view.cte_cadastro_valores.cpp
  ${CMAKE_SOURCE_DIR}/app/view.config.cpp
  ${CMAKE_SOURCE_DIR}/app/view.config_dados.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.mesa_item.cpp
  ${CMAKE_SOURCE_DIR}/restaurant/view.itens_base.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/FormatacaoCampoUtf8Test.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/GravacaoDiretaXmlTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/fiscal_engine/EscritaCampoVazioTest.cpp
)
